// Tree collisions from DBPro objects: the object is copied, the copy turned
// into position-only vertices, a mesh and a memblock, and the memblock's
// triangles handed to the engine one face at a time. Every temporary object,
// mesh and memblock is deleted before the command returns.
#include <cstring>

#include "collision/collision_table.h"
#include "frame/frame.h"
#include "frame/host_binding.h"
#include "frame/world.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// Highest numbers probed; when all below are taken the bound itself is used.
constexpr int kObjectNumberBound = 30000;
constexpr int kMemblockNumberBound = 255;
constexpr unsigned long kPositionOnlyFormat = 2;

int freeObjectNumber() {
    for (int n = 1; n < kObjectNumberBound; ++n) {
        if (hostGetExist(n) == 0) return n;
    }
    return kObjectNumberBound;
}

int freeMeshNumber() {
    for (int n = 1; n < kObjectNumberBound; ++n) {
        if (hostGetMeshExist(n) == 0) return n;
    }
    return kObjectNumberBound;
}

int freeMemblockNumber() {
    for (int n = 1; n < kMemblockNumberBound; ++n) {
        if (hostMemblockExist(n) == 0) return n;
    }
    return kMemblockNumberBound;
}

float memblockFloat(int memblock, int offset) {
    unsigned int bits = static_cast<unsigned int>(hostReadMemblockFloat(memblock, offset));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Mesh memblock: format, bytes per vertex and vertex count, then x, y, z of
// each vertex; every three vertices are one face.
void readMemblockIntoTree(int memblock, NewtonCollision* tree) {
    hostReadMemblockDWord(memblock, 0);
    hostReadMemblockDWord(memblock, 4);
    int vertexCount = static_cast<int>(hostReadMemblockDWord(memblock, 8));
    int offset = 12;
    for (int face = 0; face < vertexCount / 3; ++face) {
        float vert[9];
        for (int k = 0; k < 9; ++k) vert[k] = memblockFloat(memblock, offset + 4 * k);
        NewtonTreeCollisionAddFace(tree, 3, vert, 12, 1);
        offset += 36;
    }
}

// Every host function a form calls, resolved before the first call, so a
// program without the memblock or system library gets the lookup's error box
// and no half-made temporaries. The first one missing is named.
bool hostFunctionsFound(bool limbForm) {
    bool found = hostGetExist.resolve() && hostGetMeshExist.resolve() && hostMemblockExist.resolve() &&
                 hostClone.resolve() && hostCloneMeshToNewFormat.resolve() && hostMakeMeshFromObject.resolve() &&
                 hostCreateMemblockFromMesh.resolve() && hostReadMemblockDWord.resolve() &&
                 hostReadMemblockFloat.resolve() && hostDeleteEx.resolve() && hostDeleteMesh.resolve() &&
                 hostDeleteMemblock.resolve();
    if (found && limbForm) {
        found = hostPerformCheckListForLimbs.resolve() && hostChecklistQuantity.resolve() &&
                hostMakeObjectFromLimb.resolve();
    }
    return found;
}

// A copy of the object in position-only vertices; returns its number.
int positionOnlyCopy(int object) {
    int copy = freeObjectNumber();
    hostClone(copy, object);
    hostCloneMeshToNewFormat(copy, kPositionOnlyFormat);
    return copy;
}

// The object's geometry through a mesh and a memblock, both deleted after.
void addObjectFaces(int object, NewtonCollision* tree) {
    int mesh = freeMeshNumber();
    hostMakeMeshFromObject(mesh, object);
    int memblock = freeMemblockNumber();
    hostCreateMemblockFromMesh(memblock, mesh);
    readMemblockIntoTree(memblock, tree);
    hostDeleteMemblock(memblock);
    hostDeleteMesh(mesh);
}

}  // namespace

int KWZ_NewtonCreateTreeCollision(int object) {
    if (!checkWorld() || !hostFunctionsFound(false)) return kFailedInt;
    int copy = positionOnlyCopy(object);
    int mesh = freeMeshNumber();
    hostMakeMeshFromObject(mesh, copy);
    int memblock = freeMemblockNumber();
    hostCreateMemblockFromMesh(memblock, mesh);
    NewtonCollision* tree = NewtonCreateTreeCollision(worldHandle, nullptr);
    NewtonTreeCollisionBeginBuild(tree);
    readMemblockIntoTree(memblock, tree);
    NewtonTreeCollisionEndBuild(tree, 1);
    hostDeleteEx(copy);
    hostDeleteMesh(mesh);
    hostDeleteMemblock(memblock);
    return claimCollision(tree, CollisionKind::Tree);
}

int KWZ_NewtonCreateTreeCollision(int object, int /*limbs*/) {
    if (!checkWorld() || !hostFunctionsFound(true)) return kFailedInt;
    int copy = positionOnlyCopy(object);
    hostPerformCheckListForLimbs(copy);
    int limbCount = hostChecklistQuantity();
    NewtonCollision* tree = NewtonCreateTreeCollision(worldHandle, nullptr);
    NewtonTreeCollisionBeginBuild(tree);
    for (int limb = limbCount - 1; limb >= 0; --limb) {
        int limbObject = freeObjectNumber();
        hostMakeObjectFromLimb(limbObject, copy, limb);
        addObjectFaces(limbObject, tree);
        hostDeleteEx(limbObject);
    }
    NewtonTreeCollisionEndBuild(tree, 1);
    hostDeleteEx(copy);
    return claimCollision(tree, CollisionKind::Tree);
}
