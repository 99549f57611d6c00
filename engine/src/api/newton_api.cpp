// The flat C API: resolve and validate every handle, refuse what the
// current moment does not allow, then call the core. Nothing here holds
// state of its own.
#include "newton_api.h"

#include <cmath>

#include "collision/mesh_serialize.h"
#include "collision/raycast.h"
#include "collision/shape.h"
#include "core/euler.h"
#include "core/handle.h"
#include "core/settings.h"
#include "core/violation.h"
#include "dynamics/buoyancy.h"
#include "newton_debug.h"
#include "world/sleep.h"
#include "world/step.h"
#include "world/world.h"

using namespace engine;

namespace {

// Reads three floats without a test, so callers check the pointer first.
Vec3 readVec3(const float* v) { return {v[0], v[1], v[2]}; }
void writeVec3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Every pointer argument must be there; the caller gets a violation if not.
template <class... P>
bool present(const char* function, const P*... pointers) {
    // One violation is reported however many pointers are null. An argument that may be null must
    // be left out of the list.
    bool all = ((pointers != nullptr) && ...);
    if (!all) reportViolation(function, "null pointer argument");
    return all;
}

// NaN or infinity in a body's state spreads to everything it touches:
// such values are refused whole and reported as rejected input.
bool finite(const char* function, const float* values, int count) {
    // Stops at the first bad value, so a call reports at most one rejected input. The values are
    // read directly, so present has to come before it.
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            reportRejectedInput(function, "non-finite argument");
            return false;
        }
    }
    return true;
}

// The rotation rows and the translation of a row-vector matrix; the fourth
// column is not read.
bool finiteMatrix(const char* function, const float* m) {
    // The rotation rows start at 0, 4 and 8 and the translation at 12; copying them together lets
    // one call to finite check all twelve.
    const float used[12] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]};
    return finite(function, used, 12);
}

// Null, wrong kind and dead world are tested in that order and each has its own message. The kind
// must be settled before findWorld, which expects a world handle.
World* resolveWorld(const NewtonWorld* handle, const char* function) {
    uint32_t h = fromApi(handle);
    if (!h) {
        reportViolation(function, "null world");
        return nullptr;
    }
    if (handleKind(h) != HandleKind::World) {
        reportViolation(function, "foreign handle: not a world");
        return nullptr;
    }
    World* world = findWorld(h);
    if (!world) reportViolation(function, "dead world");
    return world;
}

// A world that may run a step or die now: not from inside its own update
// or destruction.
World* resolveIdleWorld(const NewtonWorld* handle, const char* function) {
    World* world = resolveWorld(handle, function);
    // Callbacks run from inside an update or a destruction, and this is what keeps them from
    // starting another one on the same world.
    if (world && (world->stepping || world->dying)) {
        reportViolation(function,
                        world->stepping ? "not allowed inside NewtonUpdate" : "not allowed inside NewtonDestroy");
        return nullptr;
    }
    return world;
}

Body* resolveBody(const NewtonBody* handle, const char* function) {
    uint32_t h = fromApi(handle);
    if (!h) {
        reportViolation(function, "null body");
        return nullptr;
    }
    if (handleKind(h) != HandleKind::Body) {
        reportViolation(function, "foreign handle: not a body");
        return nullptr;
    }
    // The handle carries the slot of its world, which is why the body functions need no world
    // argument.
    World* world = worldOfSlot(handleWorldSlot(h));
    // An empty world slot and a handle that no longer resolves both end as a dead body.
    Body* body = world ? world->bodyHandles.resolve(h) : nullptr;
    if (!body) reportViolation(function, "dead body");
    return body;
}

// For functions that take a world and a body: the body may be perfectly alive and still be refused
// because it belongs elsewhere.
Body* resolveBodyIn(World* world, const NewtonBody* handle, const char* function) {
    Body* body = resolveBody(handle, function);
    if (body && body->world != world) {
        reportViolation(function, "foreign handle: body of another world");
        return nullptr;
    }
    return body;
}

CollisionEntry* resolveCollision(World* world, const NewtonCollision* handle, const char* function) {
    uint32_t h = fromApi(handle);
    if (!h) {
        reportViolation(function, "null collision");
        return nullptr;
    }
    if (handleKind(h) != HandleKind::Collision) {
        reportViolation(function, "foreign handle: not a collision");
        return nullptr;
    }
    // The entry is looked up in the world named by the handle, not in the one passed in. A stale
    // handle is thus reported as dead, and only a live one can be reported as belonging to another
    // world.
    World* owner = worldOfSlot(handleWorldSlot(h));
    CollisionEntry* entry = owner ? owner->collisionHandles.resolve(h) : nullptr;
    if (!entry) {
        reportViolation(function, "dead collision");
        return nullptr;
    }
    if (owner != world) {
        reportViolation(function, "foreign handle: collision of another world");
        return nullptr;
    }
    return entry;
}

// A live tree collision of an idle world, found through its handle alone.
CollisionEntry* resolveTree(const NewtonCollision* handle, const char* function, World** world) {
    uint32_t h = fromApi(handle);
    // The tree functions get no world, so the owner is derived from the handle. owner stays null
    // for a null handle, another kind or an empty slot.
    World* owner = h && handleKind(h) == HandleKind::Collision ? worldOfSlot(handleWorldSlot(h)) : nullptr;
    if (!owner) {
        reportViolation(function, h ? "dead or foreign collision" : "null collision");
        return nullptr;
    }
    // The owner passed here comes from the handle itself, so the test for another world cannot
    // fail; the call is made for its check that the entry is live.
    CollisionEntry* entry = resolveCollision(owner, handle, function);
    if (!entry) return nullptr;
    if (entry->shape->type != ShapeType::Tree) {
        reportViolation(function, "not a tree collision");
        return nullptr;
    }
    // An update may be using the mesh that the tree functions rebuild, so they have to wait until
    // the world is idle. The out parameter is set only after this last check.
    if (owner->stepping || owner->dying) {
        reportViolation(function, owner->stepping ? "not allowed inside NewtonUpdate" : "not allowed inside NewtonDestroy");
        return nullptr;
    }
    *world = owner;
    return entry;
}

// The world whose process callback is running for this material handle.
World* resolveProcessScope(const NewtonMaterial* material, const char* function) {
    uint32_t h = fromApi(material);
    if (!h || handleKind(h) != HandleKind::Material) {
        reportViolation(function, h ? "foreign handle: not a material" : "null material");
        return nullptr;
    }
    World* world = worldOfSlot(handleWorldSlot(h));
    // Both tests are needed: the handle must match the scope's material, and the phase rules out
    // the other callbacks, where the data of a current point is not meant to be read.
    if (!world || world->callbackScope.materialHandle != h ||
        world->callbackScope.phase != ContactCallbackScope::Phase::Process) {
        reportViolation(function, "only inside a contact process callback");
        return nullptr;
    }
    return world;
}

// Valid only after resolveProcessScope has accepted the material, because scope.contact is used
// without a null test. The pointer leads into the world's contact storage and should not be kept
// beyond the call.
const ContactPointState* currentPoint(World* world) {
    const ContactCallbackScope& scope = world->callbackScope;
    return world->contacts.points(*scope.contact) + scope.point;
}

// Force setters act only on the body whose force callback is running.
Body* resolveForceBody(const NewtonBody* handle, const char* function) {
    Body* body = resolveBody(handle, function);
    // The world names one body at a time in forceBody. A live body is still refused when another
    // body's callback is running, or none.
    if (body && body->world->forceBody != body) {
        reportViolation(function, "only inside the body's force callback");
        return nullptr;
    }
    return body;
}

// Damping rates are kept within [0, 1] (1/s); NaN becomes 0.
float clampDamping(float damping) { return damping >= 0.0f ? (damping <= 1.0f ? damping : 1.0f) : 0.0f; }

// A null matrix is a valid way to ask for no offset.
Transform offsetOrIdentity(const float* offsetMatrix) {
    return offsetMatrix ? fromApiMatrix(offsetMatrix) : Transform{};
}

// Takes over the shape. On success it belongs to the new entry, and when no entry can be made it
// is released here, so callers must not release it themselves. A null shape gives a null handle
// without a report from this function.
NewtonCollision* registerShape(World* world, Shape* shape, const char* function) {
    if (!shape) return nullptr;
    CollisionEntry* entry = createCollisionEntry(*world, shape);
    if (!entry) {
        releaseShape(&world->allocator, shape);
        reportViolation(function, "out of memory");
        return nullptr;
    }
    return toApi<NewtonCollision>(entry->handle);
}

}  // namespace

extern "C" {

NewtonViolationHook NewtonSetViolationHook(NewtonViolationHook hook) { return setViolationHook(hook); }

int NewtonGetViolationCount(void) { return violationCount(); }

NewtonViolationHook NewtonSetRejectedInputHook(NewtonViolationHook hook) { return setRejectedInputHook(hook); }

// ---- World -----------------------------------------------------------------

NewtonWorld* NewtonCreate(NewtonAllocMemory allocate, NewtonFreeMemory release) {
    World* world = createWorld(allocate, release);
    if (!world) {
        reportViolation(__func__, "no world slot or memory left");
        return nullptr;
    }
    return toApi<NewtonWorld>(world->handle);
}

// Refused during an update or a destruction, so a callback cannot free the world while the code
// that called it still needs it.
void NewtonDestroy(const NewtonWorld* handle) {
    if (World* world = resolveIdleWorld(handle, __func__)) destroyWorld(world);
}

// A callback that calls this for its own world is refused, so steps of one world do not nest.
void NewtonUpdate(const NewtonWorld* handle, float timestep) {
    if (World* world = resolveIdleWorld(handle, __func__)) updateWorld(*world, timestep);
}

void NewtonSetMinimumFrameRate(const NewtonWorld* handle, float frameRate) {
    if (World* world = resolveWorld(handle, __func__)) setMinimumFrameRate(*world, frameRate);
}

void NewtonSetWorldSize(const NewtonWorld* handle, const float* minPoint, const float* maxPoint) {
    World* world = resolveWorld(handle, __func__);
    // The world is tested first, so a call with a bad world and a null point reports just the
    // world.
    if (world && present(__func__, minPoint, maxPoint)) setWorldSize(*world, readVec3(minPoint), readVec3(maxPoint));
}

void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* handle, NewtonBodyLeaveWorld callback) {
    if (World* world = resolveWorld(handle, __func__)) world->leaveWorld = callback;
}

// The body must belong to the given world; a live body of another world is reported as foreign and
// left alone.
void NewtonWorldFreezeBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (Body* body = resolveBodyIn(world, bodyHandle, __func__)) freezeBody(*world, *body);
}

void NewtonWorldUnfreezeBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (Body* body = resolveBodyIn(world, bodyHandle, __func__)) wakeBody(*world, *body);
}

// Unlike NewtonDestroy, this is not limited to an idle world.
void NewtonDestroyAllBodies(const NewtonWorld* handle) {
    if (World* world = resolveWorld(handle, __func__)) destroyAllBodies(*world);
}

// Works purely on the caller's memory, so it needs no world and may be called at any time.
void NewtonSetEulerAngle(const float* eulerAngles, float* matrix) {
    if (!present(__func__, eulerAngles, matrix)) return;
    toApiMatrix(eulerToTransform(readVec3(eulerAngles)), matrix);
}

void NewtonGetEulerAngle(const float* matrix, float* eulerAngles) {
    if (!present(__func__, matrix, eulerAngles)) return;
    // Only the rotation is used; the translation in the matrix has no effect on the angles.
    writeVec3(eulerAngles, eulerFromRotation(fromApiMatrix(matrix).rotation));
}

// ---- Materials ---------------------------------------------------------------

int NewtonMaterialGetDefaultGroupID(const NewtonWorld* handle) {
    World* world = resolveWorld(handle, __func__);
    return world ? world->materials.defaultGroup() : 0;
}

// The pair table may move or shrink: never while an update reads it.
int NewtonMaterialCreateGroupID(const NewtonWorld* handle) {
    World* world = resolveIdleWorld(handle, __func__);
    if (!world) return 0;
    int group = world->materials.createGroup();
    // Group numbers are not negative, so a negative result means failure. The caller sees 0, the
    // same value as for a refused world.
    if (group < 0) {
        reportViolation(__func__, "out of memory");
        return 0;
    }
    return group;
}

// Requires an idle world for the same reason as creation: the table changes size.
void NewtonMaterialDestroyAllGroupID(const NewtonWorld* handle) {
    if (World* world = resolveIdleWorld(handle, __func__)) world->materials.destroyAllGroups();
}

void NewtonMaterialSetDefaultCollidable(const NewtonWorld* handle, int id0, int id1, int state) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    // A pair that find does not know is skipped without a report. Any non-zero state makes the
    // pair collidable.
    if (MaterialPair* pair = world->materials.find(id0, id1)) pair->collidable = state != 0;
}

void NewtonMaterialSetDefaultFriction(const NewtonWorld* handle, int id0, int id1, float staticFriction,
                                      float kineticFriction) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    // The pair is edited in place and the table keeps its size, which is why an ordinary live
    // world is enough here.
    if (MaterialPair* pair = world->materials.find(id0, id1)) {
        MaterialTable::setFriction(*pair, staticFriction, kineticFriction);
    }
}

void NewtonMaterialSetDefaultElasticity(const NewtonWorld* handle, int id0, int id1, float elasticity) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (MaterialPair* pair = world->materials.find(id0, id1)) MaterialTable::setElasticity(*pair, elasticity);
}

void NewtonMaterialSetDefaultSoftness(const NewtonWorld* handle, int id0, int id1, float softness) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (MaterialPair* pair = world->materials.find(id0, id1)) MaterialTable::setSoftness(*pair, softness);
}

// Sets user data, begin, process and end as one group. Passing null for one of them clears what
// was set before, so repeat the values that should stay.
void NewtonMaterialSetCollisionCallback(const NewtonWorld* handle, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process, NewtonContactEnd end) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (MaterialPair* pair = world->materials.find(id0, id1)) {
        pair->userData = userData;
        pair->begin = begin;
        pair->process = process;
        pair->end = end;
    }
}

float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material, const NewtonContact* contact) {
    World* world = resolveProcessScope(material, __func__);
    if (!world) return 0.0f;
    // Comparing handles refuses a contact kept from elsewhere, even while a process callback is
    // running for this material.
    if (fromApi(contact) != world->callbackScope.contactHandle) {
        reportViolation(__func__, "not the contact being processed");
        return 0.0f;
    }
    return currentPoint(world)->normalSpeed;
}

float NewtonMaterialGetContactTangentSpeed(const NewtonMaterial* material, const NewtonContact* contact, int index) {
    World* world = resolveProcessScope(material, __func__);
    if (!world) return 0.0f;
    if (fromApi(contact) != world->callbackScope.contactHandle) {
        reportViolation(__func__, "not the contact being processed");
        return 0.0f;
    }
    const ContactPointState* p = currentPoint(world);
    // Any index other than 0 reads the second tangent, so 1 and 7 give the same speed.
    return index == 0 ? p->tangentSpeed0 : p->tangentSpeed1;
}

void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, float* position, float* normal) {
    World* world = resolveProcessScope(material, __func__);
    // present covers both outputs at once, so the caller never gets a position without its normal.
    if (!world || !present(__func__, position, normal)) return;
    const ContactPointState* p = currentPoint(world);
    writeVec3(position, p->position);
    writeVec3(normal, p->normal);
}

void NewtonMaterialGetContactTangentDirections(const NewtonMaterial* material, float* dir0, float* dir1) {
    World* world = resolveProcessScope(material, __func__);
    if (!world || !present(__func__, dir0, dir1)) return;
    const ContactPointState* p = currentPoint(world);
    writeVec3(dir0, p->tangent0);
    writeVec3(dir1, p->tangent1);
}

// ---- Collision shapes ----------------------------------------------------------

NewtonCollision* NewtonCreateSphere(const NewtonWorld* handle, float radius, const float* offsetMatrix) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // The shape comes from the world's allocator and passes straight to registerShape, which also
    // deals with a null result.
    return registerShape(world, createSphere(&world->allocator, radius, offsetOrIdentity(offsetMatrix)), __func__);
}

NewtonCollision* NewtonCreateBox(const NewtonWorld* handle, float dx, float dy, float dz, const float* offsetMatrix) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    return registerShape(world, createBox(&world->allocator, Vec3{dx, dy, dz}, offsetOrIdentity(offsetMatrix)),
                         __func__);
}

NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* handle, int count, NewtonCollision* const* children) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // An empty compound gets through with count 0, even with a null list; a list is required as
    // soon as count is above 0.
    if (count < 0 || (count > 0 && !children)) {
        reportViolation(__func__, "bad child list");
        return nullptr;
    }
    // Every child must be a live collision of this world.
    Array<Shape*> shapes(&world->allocator);
    // The first child that does not resolve ends the call. Nothing has been created yet at that
    // point, so there is nothing to undo.
    for (int i = 0; i < count; ++i) {
        CollisionEntry* child = resolveCollision(world, children[i], __func__);
        if (!child) return nullptr;
        shapes.push_back(child->shape);
    }
    // push_back gives no result to test, so a failed growth shows up as a short array: with count
    // 5 and one lost push, size is 4.
    if (shapes.size() != count) {
        reportViolation(__func__, "out of memory");
        return nullptr;
    }
    // The array of pointers ends with this function, so createCompound may use it only during the
    // call.
    return registerShape(world, createCompound(&world->allocator, shapes.data(), count), __func__);
}

void NewtonReleaseCollision(const NewtonWorld* handle, const NewtonCollision* collision) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    CollisionEntry* entry = resolveCollision(world, collision, __func__);
    if (!entry) return;
    // An entry can stay alive with no API reference, for instance while a body uses it, so a
    // handle that resolves does not prove there is a reference to give back. Without this test the
    // count would drop below zero.
    if (entry->apiReferences == 0) {
        reportViolation(__func__, "released more often than created");
        return;
    }
    releaseCollisionApiReference(*world, *entry);
}

// ---- Tree collisions ---------------------------------------------------------------

NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* handle, NewtonTreeCollisionCallback) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // The shape has no faces from the caller yet; they come through NewtonTreeCollisionBeginBuild,
    // NewtonTreeCollisionAddFace and NewtonTreeCollisionEndBuild, in that order.
    return registerShape(world, createTree(&world->allocator), __func__);
}

void NewtonTreeCollisionBeginBuild(const NewtonCollision* tree) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    beginMeshBuild(entry->shape->mesh);
    // Bodies may already be using this tree, and its mesh has just changed under them, so they are
    // refreshed now and again at the end of the build.
    refreshBodiesUsing(*world, *entry);
}

void NewtonTreeCollisionAddFace(const NewtonCollision* tree, int vertexCount, const float* vertexPtr, int strideInBytes,
                                int faceAttribute) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    // built is false only while a build is open. A call in the wrong order counts as rejected
    // input, whereas running out of memory below is a violation.
    if (entry->shape->mesh->built) {
        reportRejectedInput(__func__, "a face outside a build");
        return;
    }
    // With no vertices the pointer is never required; whether such a face is acceptable is left to
    // addMeshFace.
    if (vertexCount > 0 && !present(__func__, vertexPtr)) return;
    if (!addMeshFace(entry->shape->mesh, vertexCount, vertexPtr, strideInBytes, faceAttribute)) {
        reportViolation(__func__, "out of memory");
    }
}

void NewtonTreeCollisionEndBuild(const NewtonCollision* tree, int optimize) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    // Ending twice is refused here, before the mesh and the bodies using it are touched.
    if (entry->shape->mesh->built) {
        reportRejectedInput(__func__, "no build begun");
        return;
    }
    // A failed build is reported but does not return early: the refresh below still runs, so the
    // bodies follow the mesh in whatever state it was left.
    if (!endMeshBuild(entry->shape->mesh, optimize)) reportViolation(__func__, "out of memory");
    refreshBodiesUsing(*world, *entry);
}

void NewtonTreeCollisionSerialize(const NewtonCollision* tree, NewtonSerialize serializeFunction, void* serializeHandle) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    if (!serializeFunction) {
        reportViolation(__func__, "null serialize function");
        return;
    }
    // Only a finished mesh can be written, so a call between begin and end is turned away before
    // the caller's function receives any data.
    if (!entry->shape->mesh->built) {
        reportRejectedInput(__func__, "tree still building");
        return;
    }
    if (!writeMesh(*entry->shape->mesh, serializeFunction, serializeHandle)) reportViolation(__func__, "out of memory");
}

NewtonCollision* NewtonCreateTreeCollisionFromSerialization(const NewtonWorld* handle, NewtonTreeCollisionCallback,
                                                            NewtonDeserialize deserializeFunction,
                                                            void* serializeHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    if (!deserializeFunction) {
        reportViolation(__func__, "null deserialize function");
        return nullptr;
    }
    // The shape has to exist first, because readMesh fills the mesh that belongs to it.
    Shape* shape = createTree(&world->allocator);
    if (!shape) {
        reportViolation(__func__, "out of memory");
        return nullptr;
    }
    // The shape is not registered yet, so no entry owns it and it must be released here. After
    // registerShape has been called, that duty has passed on.
    if (!readMesh(shape->mesh, deserializeFunction, serializeHandle)) {
        releaseShape(&world->allocator, shape);
        return nullptr;
    }
    return registerShape(world, shape, __func__);
}

// A quiet query that reports no violation. It answers -1 when the handle does not lead to a live
// tree, so 0 can mean a tree that lost no faces.
int NewtonDebugTreeCollisionDroppedFaces(const NewtonCollision* tree) {
    uint32_t h = fromApi(tree);
    World* owner = h && handleKind(h) == HandleKind::Collision ? worldOfSlot(handleWorldSlot(h)) : nullptr;
    CollisionEntry* entry = owner ? owner->collisionHandles.resolve(h) : nullptr;
    if (!entry || entry->shape->type != ShapeType::Tree) return -1;
    return entry->shape->mesh->droppedFaces;
}

// ---- Bodies ------------------------------------------------------------------------

NewtonBody* NewtonCreateBody(const NewtonWorld* handle, const NewtonCollision* collision) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // The collision must belong to the same world as the new body, and the body is given the entry
    // rather than the bare shape; NewtonBodyGetCollision later returns that entry's handle.
    CollisionEntry* entry = resolveCollision(world, collision, __func__);
    if (!entry) return nullptr;
    Body* body = createBody(*world, *entry);
    if (!body) {
        reportViolation(__func__, "no body slot or memory left");
        return nullptr;
    }
    return toApi<NewtonBody>(body->handle);
}

// Does not ask for an idle world, so a callback may call it during an update.
void NewtonDestroyBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (Body* body = resolveBodyIn(world, bodyHandle, __func__)) destroyBody(*world, *body);
}

void NewtonBodySetUserData(const NewtonBody* handle, void* userData) {
    if (Body* body = resolveBody(handle, __func__)) body->userData = userData;
}

// Null is returned for a refused handle and also when no data was set to anything else.
void* NewtonBodyGetUserData(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body ? body->userData : nullptr;
}

void NewtonBodySetMassMatrix(const NewtonBody* handle, float mass, float Ixx, float Iyy, float Izz) {
    Body* body = resolveBody(handle, __func__);
    const float values[4] = {mass, Ixx, Iyy, Izz};
    // If one of the four values is NaN or infinite, none is applied and the old mass stays.
    if (body && finite(__func__, values, 4)) setBodyMass(*body->world, *body, mass, Vec3{Ixx, Iyy, Izz});
}

void NewtonBodyGetMassMatrix(const NewtonBody* handle, float* mass, float* Ixx, float* Iyy, float* Izz) {
    Body* body = resolveBody(handle, __func__);
    // All four outputs are required; a single null pointer means that none is written.
    if (!body || !present(__func__, mass, Ixx, Iyy, Izz)) return;
    *mass = body->mass;
    *Ixx = body->inertia.x;
    *Iyy = body->inertia.y;
    *Izz = body->inertia.z;
}

void NewtonBodyGetInvMass(const NewtonBody* handle, float* invMass, float* invIxx, float* invIyy, float* invIzz) {
    Body* body = resolveBody(handle, __func__);
    // Same rule as NewtonBodyGetMassMatrix, but these are the stored inverses, so nothing is
    // divided here.
    if (!body || !present(__func__, invMass, invIxx, invIyy, invIzz)) return;
    *invMass = body->invMass;
    *invIxx = body->invInertia.x;
    *invIyy = body->invInertia.y;
    *invIzz = body->invInertia.z;
}

void NewtonBodySetMatrix(const NewtonBody* handle, const float* matrix) {
    Body* body = resolveBody(handle, __func__);
    // The order matters: finiteMatrix reads through the pointer, so present has to come first. A
    // refused matrix leaves the body where it was.
    if (body && present(__func__, matrix) && finiteMatrix(__func__, matrix)) {
        setBodyPlacement(*body->world, *body, fromApiMatrix(matrix));
    }
}

void NewtonBodyGetMatrix(const NewtonBody* handle, float* matrix) {
    Body* body = resolveBody(handle, __func__);
    if (body && present(__func__, matrix)) toApiMatrix(body->transform(), matrix);
}

void NewtonBodySetVelocity(const NewtonBody* handle, const float* velocity) {
    Body* body = resolveBody(handle, __func__);
    // present must come before finite, which reads the array. A static body is skipped without a
    // report and keeps its velocity.
    if (!body || !present(__func__, velocity) || !finite(__func__, velocity, 3) || body->isStatic()) return;
    body->velocity = readVec3(velocity);
    // A zero velocity is stored without waking the body. With {0, 0, 0.5} the squared length is
    // 0.25, so the body is woken to move.
    if (lengthSquared(body->velocity) > 0.0f) wakeBody(*body->world, *body);
}

void NewtonBodyGetVelocity(const NewtonBody* handle, float* velocity) {
    Body* body = resolveBody(handle, __func__);
    if (body && present(__func__, velocity)) writeVec3(velocity, body->velocity);
}

void NewtonBodySetOmega(const NewtonBody* handle, const float* omega) {
    Body* body = resolveBody(handle, __func__);
    // Same order of checks as in NewtonBodySetVelocity, and static bodies are again left alone.
    if (!body || !present(__func__, omega) || !finite(__func__, omega, 3) || body->isStatic()) return;
    body->omega = readVec3(omega);
    // Only a real spin wakes the body; setting omega to zero leaves a sleeping body asleep.
    if (lengthSquared(body->omega) > 0.0f) wakeBody(*body->world, *body);
}

void NewtonBodyGetOmega(const NewtonBody* handle, float* omega) {
    Body* body = resolveBody(handle, __func__);
    if (body && present(__func__, omega)) writeVec3(omega, body->omega);
}

// Needs no finite check, since the clamp settles odd values: 1.5 is stored as 1 and -0.2 as 0.
void NewtonBodySetLinearDamping(const NewtonBody* handle, float damping) {
    if (Body* body = resolveBody(handle, __func__)) body->linearDamping = clampDamping(damping);
}

float NewtonBodyGetLinearDamping(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body ? body->linearDamping : 0.0f;
}

void NewtonBodySetAngularDamping(const NewtonBody* handle, const float* damping) {
    Body* body = resolveBody(handle, __func__);
    if (!body || !present(__func__, damping)) return;
    // Each axis is clamped on its own, so {0.5, 2, -1} is stored as {0.5, 1, 0}.
    for (int i = 0; i < 3; ++i) body->angularDamping[i] = clampDamping(damping[i]);
}

void NewtonBodyGetAngularDamping(const NewtonBody* handle, float* damping) {
    Body* body = resolveBody(handle, __func__);
    if (body && present(__func__, damping)) writeVec3(damping, body->angularDamping);
}

void NewtonBodySetForce(const NewtonBody* handle, const float* force) {
    Body* body = resolveForceBody(handle, __func__);
    // Assigns rather than adds, so the last call within the callback wins. A non-finite force
    // leaves the value set before.
    if (body && present(__func__, force) && finite(__func__, force, 3)) body->force = readVec3(force);
}

void NewtonBodySetTorque(const NewtonBody* handle, const float* torque) {
    Body* body = resolveForceBody(handle, __func__);
    // Replaces the torque in the same way, with the same limits on when and for which body it may
    // be called.
    if (body && present(__func__, torque) && finite(__func__, torque, 3)) body->torque = readVec3(torque);
}

// This callback is the place from which NewtonBodySetForce, NewtonBodySetTorque and
// NewtonBodyAddBuoyancyForce are accepted for the body.
void NewtonBodySetForceAndTorqueCallback(const NewtonBody* handle, NewtonApplyForceAndTorque callback) {
    if (Body* body = resolveBody(handle, __func__)) body->forceCallback = callback;
}

void NewtonBodySetTransformCallback(const NewtonBody* handle, NewtonSetTransform callback) {
    if (Body* body = resolveBody(handle, __func__)) body->transformCallback = callback;
}

void NewtonBodySetDestructorCallback(const NewtonBody* handle, NewtonBodyDestructor callback) {
    if (Body* body = resolveBody(handle, __func__)) body->destructor = callback;
}

void NewtonBodySetAutoactiveCallback(const NewtonBody* handle, NewtonBodyActivationState callback) {
    if (Body* body = resolveBody(handle, __func__)) body->activationCallback = callback;
}

void NewtonBodySetCollision(const NewtonBody* handle, const NewtonCollision* collision) {
    Body* body = resolveBody(handle, __func__);
    if (!body) return;
    // The collision is resolved against the body's own world, so a shape of another world is
    // refused and the body keeps its present one.
    if (CollisionEntry* entry = resolveCollision(body->world, collision, __func__)) {
        setBodyCollision(*body->world, *body, *entry);
    }
}

// Returns the handle the entry already has and adds no API reference, so the caller owes no
// NewtonReleaseCollision for it.
NewtonCollision* NewtonBodyGetCollision(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body ? toApi<NewtonCollision>(body->collision->handle) : nullptr;
}

void NewtonBodySetMaterialGroupID(const NewtonBody* handle, int id) {
    if (Body* body = resolveBody(handle, __func__)) body->materialGroup = id;
}

int NewtonBodyGetMaterialGroupID(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body ? body->materialGroup : 0;
}

// state is reduced to a flag: after setting 4, NewtonBodyGetJointRecursiveCollision returns 1.
void NewtonBodySetJointRecursiveCollision(const NewtonBody* handle, unsigned state) {
    if (Body* body = resolveBody(handle, __func__)) body->jointRecursiveCollision = state != 0;
}

int NewtonBodyGetJointRecursiveCollision(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body && body->jointRecursiveCollision ? 1 : 0;
}

void NewtonBodySetAutoFreeze(const NewtonBody* handle, int state) {
    Body* body = resolveBody(handle, __func__);
    if (!body) return;
    body->autoFreeze = state != 0;
    // Rest is counted afresh under the new rule.
    wakeBody(*body->world, *body);
}

int NewtonBodyGetAutoFreeze(const NewtonBody* handle) {
    Body* body = resolveBody(handle, __func__);
    return body && body->autoFreeze ? 1 : 0;
}

void NewtonBodySetFreezeTreshold(const NewtonBody* handle, float freezeSpeed2, float freezeOmega2, int framesCount) {
    Body* body = resolveBody(handle, __func__);
    if (!body) return;
    // Written so that NaN fails the comparison and becomes 0 like a negative value. The arguments
    // (-1, 0.04, 0) are stored as 0, 0.04 and 1 frame.
    body->freezeSpeed2 = freezeSpeed2 >= 0.0f ? freezeSpeed2 : 0.0f;
    body->freezeOmega2 = freezeOmega2 >= 0.0f ? freezeOmega2 : 0.0f;
    body->freezeFrames = framesCount > 0 ? framesCount : 1;
    // Frames counted under the old thresholds must not count towards the new ones. Unlike
    // NewtonBodySetAutoFreeze, this does not wake the body.
    body->restFrames = 0;
}

// Gives back the two thresholds as stored, after the correction of negative values; the frame
// count is not part of the result.
void NewtonBodyGetFreezeTreshold(const NewtonBody* handle, float* freezeSpeed2, float* freezeOmega2) {
    Body* body = resolveBody(handle, __func__);
    if (!body || !present(__func__, freezeSpeed2, freezeOmega2)) return;
    *freezeSpeed2 = body->freezeSpeed2;
    *freezeOmega2 = body->freezeOmega2;
}

void NewtonAddBodyImpulse(const NewtonWorld* handle, const NewtonBody* bodyHandle, const float* pointDeltaVeloc,
                          const float* pointPosit) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    Body* body = resolveBodyIn(world, bodyHandle, __func__);
    if (!body || !present(__func__, pointDeltaVeloc, pointPosit)) return;
    // Both vectors are checked before the body is woken, so a refused call has no effect at all.
    // Static bodies are skipped without a report.
    if (!finite(__func__, pointDeltaVeloc, 3) || !finite(__func__, pointPosit, 3) || body->isStatic()) return;
    // Wakes the body even for a zero change, unlike the velocity setters.
    wakeBody(*world, *body);
    // The first vector is a change of velocity wanted at the given point, not a momentum.
    applyPointVelocityChange(*body, readVec3(pointDeltaVeloc), readVec3(pointPosit));
}

// The result is the position of the hit along the segment, 0 at p0 and 1 at p1: on a segment 10
// units long, a hit 4 units from p0 gives 0.4. normal is written only when there is a hit.
float NewtonBodyRayIntersect(const NewtonBody* handle, const float* p0, const float* p1, float* normal) {
    Body* body = resolveBody(handle, __func__);
    if (!body || !present(__func__, p0, p1, normal)) return kRayNoHit;
    float t = kRayNoHit;
    Vec3 n;
    // A segment with an infinite or NaN end has no parameter to give.
    for (int i = 0; i < 3; ++i) {
        // Tested by hand instead of through finite, so the caller gets kRayNoHit without a report
        // of rejected input.
        if (!std::isfinite(p0[i]) || !std::isfinite(p1[i])) return kRayNoHit;
    }
    if (!rayCast(body->collision->shape, body->transform(), readVec3(p0), readVec3(p1), &t, &n)) return kRayNoHit;
    // The negated range also catches a NaN t, which t < 0 || t > 1 would let through.
    if (!(t >= 0.0f && t <= 1.0f)) return kRayNoHit;
    writeVec3(normal, n);
    return t;
}

void NewtonBodyAddBuoyancyForce(const NewtonBody* handle, float fluidDensity, float fluidLinearViscosity,
                                float fluidAngularViscosity, const float* gravityVector,
                                NewtonGetBuoyancyPlane planeCallback, void* context) {
    // Buoyancy changes the body's forces, so it is bound to the force callback just like
    // NewtonBodySetForce.
    Body* body = resolveForceBody(handle, __func__);
    if (!body || !present(__func__, gravityVector)) return;
    addBuoyancyForce(*body, fluidDensity, fluidLinearViscosity, fluidAngularViscosity, readVec3(gravityVector),
                     planeCallback, context);
}

}  // extern "C"
