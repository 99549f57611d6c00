// The 3D-object library: numbered objects with position, rotation (degrees)
// and limbs, and the call and error logs of the whole host.
#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "host/objects.h"
#include "host_functions.h"
#include "store.h"

namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string>& errors() {
    static std::vector<std::string> list;
    return list;
}

// A function-local static, built on first use: memblocks.cpp adds its hook from a static
// initialiser, which may run before the statics of this file are set up.
std::vector<void (*)(void)>& resetHooks() {
    static std::vector<void (*)(void)> hooks;
    return hooks;
}

void reportError(const char* what, int id) { hostLogError(what, id); }

host::Object* find(int id) { return host::findObject(id); }

// Builds a fresh object and moves it over whatever held the number, so a replaced object keeps
// none of its old limbs, position, angles or colour.
void make(int id, int kind, float w, float h, float d, std::vector<float> positions) {
    host::Object o;
    o.kind = kind;
    o.size[0] = w;
    o.size[1] = h;
    o.size[2] = d;
    o.limbs[0].positions = std::move(positions);
    host::objects()[id] = std::move(o);
}

void copy3(const float* from, float* to) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

namespace host {

// The map keeps objects sorted by number, which hostNextObject relies on. Adding other objects
// does not move an entry, so a pointer from findObject holds until that object is erased.
std::map<int, Object>& objects() {
    static std::map<int, Object> store;
    return store;
}

// Looks up with find because operator[] would create an object for a missing number.
Object* findObject(int id) {
    auto it = objects().find(id);
    return it != objects().end() ? &it->second : nullptr;
}

}  // namespace host

namespace host {

// The functions in this namespace log their call before anything else, so failed calls appear in
// the call log too. The extern "C" functions below leave that log alone, apart from those that
// manage it.
int GetExist(int object) {
    hostLogCall("?GetExist@@YAHH@Z");
    return find(object) != nullptr ? 1 : 0;
}

// A missing source is reported and leaves newObject as it was. Cloning an object onto its own
// number puts back an equal copy.
void Clone(int newObject, int object) {
    hostLogCall("?Clone@@YAXHH@Z");
    Object* source = find(object);
    if (source == nullptr) return reportError("clone object", object);
    Object copy = *source;
    objects()[newObject] = std::move(copy);
}

void DeleteEx(int object) {
    hostLogCall("?DeleteEx@@YAXH@Z");
    if (objects().erase(object) == 0) reportError("delete object", object);
}

void Position(int object, float x, float y, float z) {
    hostLogCall("?Position@@YAXHMMM@Z");
    Object* o = find(object);
    if (o == nullptr) return reportError("position object", object);
    o->position[0] = x;
    o->position[1] = y;
    o->position[2] = z;
}

// Sets absolute angles and leaves the vertices unturned; MakeMeshFromObject applies the angles
// when it copies the geometry.
void Rotate(int object, float x, float y, float z) {
    hostLogCall("?Rotate@@YAXHMMM@Z");
    Object* o = find(object);
    if (o == nullptr) return reportError("rotate object", object);
    o->angles = {x, y, z};
}

void RotateLimb(int object, int limb, float x, float y, float z) {
    hostLogCall("?RotateLimb@@YAXHHMMM@Z");
    Object* o = find(object);
    if (o == nullptr) return reportError("rotate limb", object);
    // An object with three limbs accepts 0 to 2. The error carries the object number, not the
    // limb.
    if (limb < 0 || limb >= static_cast<int>(o->limbs.size())) return reportError("rotate limb (no such limb)", object);
    // These angles are only stored: MakeMeshFromObject turns the geometry by the object's angles
    // alone.
    o->limbs[limb].angles = {x, y, z};
}

}  // namespace host

using host::Object;
using host::objects;

extern "C" {

// The logs are cleared after the hooks, so anything a hook logs is dropped as well. The hooks stay
// registered for the next reset, and the module handles in the globals are not touched.
void hostReset(void) {
    host::objects().clear();
    host::meshes().clear();
    host::checklistQuantity() = 0;
    for (void (*hook)(void) : resetHooks()) hook();
    calls().clear();
    errors().clear();
}

void hostLogCall(const char* decoratedName) { calls().emplace_back(decoratedName); }

// Every message gets the same ending, for example "delete object: 7 does not exist". snprintf cuts
// the text at 127 characters.
void hostLogError(const char* what, int number) {
    char text[128];
    snprintf(text, sizeof text, "%s: %d does not exist", what, number);
    errors().emplace_back(text);
}

// Hooks run in the order they were added, and one added twice runs twice.
void hostAddResetHook(void (*hook)(void)) { resetHooks().push_back(hook); }

void hostMakeObjectBox(int id, float width, float height, float depth) {
    make(id, HOST_OBJECT_BOX, width, height, depth, host::boxTriangles(width, height, depth));
}
// A cube is stored as a box, so hostObjectKind does not tell them apart.
void hostMakeObjectCube(int id, float size) {
    make(id, HOST_OBJECT_BOX, size, size, size, host::boxTriangles(size, size, size));
}
void hostMakeObjectSphere(int id, float diameter) {
    make(id, HOST_OBJECT_SPHERE, diameter, diameter, diameter, host::sphereTriangles(diameter));
}
// The object must exist before hostSetLimbVertices can find it. Its size is a nominal 1 by 1 by 1,
// not measured from the vertices; a negative count leaves limb 0 empty.
void hostMakeObjectTriangles(int id, const float* positions, int vertexCount) {
    make(id, HOST_OBJECT_OTHER, 1.0f, 1.0f, 1.0f, std::vector<float>());
    hostSetLimbVertices(id, 0, positions, vertexCount);
}
int hostObjectExists(int id) { return find(id) != nullptr ? 1 : 0; }

// Unlike host::Position, this ignores a missing object without an error.
void hostPositionObject(int id, float x, float y, float z) {
    if (Object* o = find(id)) {
        o->position[0] = x;
        o->position[1] = y;
        o->position[2] = z;
    }
}

void hostRotateObject(int id, float x, float y, float z) {
    if (Object* o = find(id)) o->angles = {x, y, z};
}

void hostDeleteObject(int id) { objects().erase(id); }

void hostColorObject(int id, unsigned rgb) {
    if (Object* o = find(id)) o->color = rgb;
}

int hostObjectKind(int id) {
    Object* o = find(id);
    return o != nullptr ? o->kind : HOST_OBJECT_NONE;
}

// For a missing object whd is left unwritten, so the caller must preset it or check existence
// first. The position and angle getters behave the same way.
void hostObjectSize(int id, float* whd) {
    if (Object* o = find(id)) copy3(o->size, whd);
}

unsigned hostObjectColor(int id) {
    Object* o = find(id);
    return o != nullptr ? o->color : 0u;
}

void hostObjectPosition(int id, float* xyz) {
    if (Object* o = find(id)) copy3(o->position, xyz);
}

void hostObjectAngles(int id, float* xyz) {
    if (Object* o = find(id)) {
        xyz[0] = o->angles.x;
        xyz[1] = o->angles.y;
        xyz[2] = o->angles.z;
    }
}

// upper_bound is strictly greater: with objects 2, 5 and 9, after 2 gives 5 and after 9 gives 0. A
// walk started at 0 visits positive numbers only.
int hostNextObject(int after) {
    auto it = objects().upper_bound(after);
    return it != objects().end() ? it->first : 0;
}

int hostObjectCount(void) { return static_cast<int>(objects().size()); }

// Returns the new limb's index, 1 for the first one added to a single-limb object, or -1 when the
// object is missing.
int hostAddLimb(int id) {
    Object* o = find(id);
    if (o == nullptr) return -1;
    o->limbs.emplace_back();
    return static_cast<int>(o->limbs.size()) - 1;
}

int hostLimbCount(int id) {
    Object* o = find(id);
    return o != nullptr ? static_cast<int>(o->limbs.size()) : 0;
}

void hostLimbAngles(int id, int limb, float* xyz) {
    Object* o = find(id);
    if (o == nullptr || limb < 0 || limb >= static_cast<int>(o->limbs.size())) return;
    xyz[0] = o->limbs[limb].angles.x;
    xyz[1] = o->limbs[limb].angles.y;
    xyz[2] = o->limbs[limb].angles.z;
}

// Reads three floats per vertex, so 4 vertices need 12 floats, and copies them. A count of 0
// empties the limb; a negative one changes nothing.
void hostSetLimbVertices(int id, int limb, const float* positions, int vertexCount) {
    Object* o = find(id);
    if (o == nullptr || limb < 0 || limb >= static_cast<int>(o->limbs.size()) || vertexCount < 0) return;
    o->limbs[limb].positions.assign(positions, positions + 3 * vertexCount);
}

int hostLimbVertexCount(int id, int limb) {
    Object* o = find(id);
    if (o == nullptr || limb < 0 || limb >= static_cast<int>(o->limbs.size())) return 0;
    return static_cast<int>(o->limbs[limb].positions.size() / 3);
}

unsigned hostObjectVertexFormat(int id) {
    Object* o = find(id);
    return o != nullptr ? o->vertexFormat : 0u;
}

int hostCallCount(void) { return static_cast<int>(calls().size()); }

// The pointer refers into the log and may dangle after the next logged call or a clear, so copy
// the name to keep it. An index out of range gives null.
const char* hostCallName(int index) {
    if (index < 0 || index >= static_cast<int>(calls().size())) return nullptr;
    return calls()[index].c_str();
}

void hostClearCalls(void) { calls().clear(); }

int hostErrorCount(void) { return static_cast<int>(errors().size()); }

void hostClearErrors(void) { errors().clear(); }

// As with hostCallName, the text is valid only until the error list next changes.
const char* hostErrorText(int index) {
    if (index < 0 || index >= static_cast<int>(errors().size())) return nullptr;
    return errors()[index].c_str();
}

}  // extern "C"
