// The 3D-object library's meshes: mesh numbers, the vertex format of an
// object, objects of one limb, and the limb checklist.
#include <cmath>
#include <utility>

#include "host_functions.h"
#include "store.h"

namespace host {

namespace {

// Row vectors turned about x, then y, then z (degrees), each turn taking
// the first axis towards the second: y to z, z to x, x to y.
void rotatePositions(const Angles& angles, std::vector<float>& positions) {
    const float toRadians = 3.14159265f / 180.0f;
    const float turns[3] = {angles.x * toRadians, angles.y * toRadians, angles.z * toRadians};
    const int planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (size_t v = 0; v + 2 < positions.size(); v += 3) {
        float* p = &positions[v];
        for (int axis = 0; axis < 3; ++axis) {
            if (turns[axis] == 0.0f) continue;
            float c = std::cos(turns[axis]), s = std::sin(turns[axis]);
            float a = p[planes[axis][0]], b = p[planes[axis][1]];
            p[planes[axis][0]] = a * c - b * s;
            p[planes[axis][1]] = a * s + b * c;
        }
    }
}

}  // namespace

std::map<int, Mesh>& meshes() {
    static std::map<int, Mesh> store;
    return store;
}

int& checklistQuantity() {
    static int quantity = 0;
    return quantity;
}

int GetMeshExist(int mesh) {
    hostLogCall("?GetMeshExist@@YAHH@Z");
    return meshes().count(mesh) != 0 ? 1 : 0;
}

// Every limb keeps its positions; the format decides what a memblock made
// from the object's mesh holds per vertex.
void CloneMeshToNewFormat(int object, unsigned long vertexFormat) {
    hostLogCall("?CloneMeshToNewFormat@@YAXHK@Z");
    Object* o = findObject(object);
    if (o == nullptr) return hostLogError("convert object", object);
    o->vertexFormat = static_cast<unsigned>(vertexFormat);
}

void PerformCheckListForLimbs(int object) {
    hostLogCall("?PerformCheckListForLimbs@@YAXH@Z");
    Object* o = findObject(object);
    if (o == nullptr) {
        checklistQuantity() = 0;
        return hostLogError("checklist for limbs of object", object);
    }
    checklistQuantity() = static_cast<int>(o->limbs.size());
}

void MakeObjectFromLimb(int newObject, int object, int limb) {
    hostLogCall("?MakeObjectFromLimb@@YAXHHH@Z");
    Object* source = findObject(object);
    if (source == nullptr) return hostLogError("make object from limb of object", object);
    if (limb < 0 || limb >= static_cast<int>(source->limbs.size())) return hostLogError("make object from limb", limb);
    // The limb keeps its object's turn: DBPro's mesh of it comes out turned
    // as the object's own mesh does.
    Object made;
    made.vertexFormat = source->vertexFormat;
    made.angles = source->angles;
    made.limbs[0].positions = source->limbs[limb].positions;
    objects()[newObject] = std::move(made);
}

// The mesh holds the geometry of every limb, limb 0 first, turned by the
// object's rotation but not moved by its position, as DBPro makes it.
void MakeMeshFromObject(int newMesh, int object) {
    hostLogCall("?MakeMeshFromObject@@YAXHH@Z");
    Object* o = findObject(object);
    if (o == nullptr) return hostLogError("make mesh from object", object);
    Mesh mesh;
    mesh.vertexFormat = o->vertexFormat;
    for (const Limb& limb : o->limbs) mesh.positions.insert(mesh.positions.end(), limb.positions.begin(), limb.positions.end());
    rotatePositions(o->angles, mesh.positions);
    meshes()[newMesh] = std::move(mesh);
}

void DeleteMesh(int mesh) {
    hostLogCall("?DeleteMesh@@YAXH@Z");
    if (meshes().erase(mesh) == 0) hostLogError("delete mesh", mesh);
}

}  // namespace host

extern "C" {

int hostMeshVertices(int mesh, unsigned* vertexFormat, int* vertexCount, const float** positions) {
    auto it = host::meshes().find(mesh);
    if (it == host::meshes().end()) return 0;
    *vertexFormat = it->second.vertexFormat;
    *vertexCount = static_cast<int>(it->second.positions.size() / 3);
    *positions = it->second.positions.data();
    return 1;
}

int hostChecklistCount(void) { return host::checklistQuantity(); }

int hostMeshExists(int mesh) { return host::meshes().count(mesh) != 0 ? 1 : 0; }

int hostMeshCount(void) { return static_cast<int>(host::meshes().size()); }

}  // extern "C"
