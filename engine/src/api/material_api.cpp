// The flat API of material groups, pair settings and the contact queries of the process callback.
#include "newton_api.h"

#include "api/api_handles.h"

using namespace engine;
using namespace engine::api;

namespace {
// The world whose process callback is running for this material handle.
World* resolveProcessScope(const NewtonMaterial* material, const char* function) {
    uint32_t h = fromApi(material);
    // The kind is tested before the world slot is taken from the handle, so a body or joint handle
    // passed by mistake gets its own message instead of a lookup.
    if (!h || handleKind(h) != HandleKind::Material) {
        reportViolation(function, h ? "foreign handle: not a material" : "null material");
        return nullptr;
    }
    World* world = worldOfSlot(handleWorldSlot(h));
    // The handle must be the one the world has in its callback scope, and the phase must be
    // Process. A material handle used from a begin or end callback is therefore refused too.
    if (!world || world->callbackScope.materialHandle != h ||
        world->callbackScope.phase != ContactCallbackScope::Phase::Process) {
        reportViolation(function, "only inside a contact process callback");
        return nullptr;
    }
    return world;
}

// Adds the index of the current point to the start of the contact's points, so scope.point 2 gives
// the third. Call it only after resolveProcessScope has returned a world, since scope.contact is
// dereferenced without a test.
const ContactPointState* currentPoint(World* world) {
    const ContactCallbackScope& scope = world->callbackScope;
    return world->contacts.points(*scope.contact) + scope.point;
}

}  // namespace

extern "C" {

int NewtonMaterialGetDefaultGroupID(const NewtonWorld* handle) {
    World* world = resolveWorld(handle, __func__);
    return world ? world->materials.defaultGroup() : 0;
}

// The pair table may move or shrink: never while an update reads it.
int NewtonMaterialCreateGroupID(const NewtonWorld* handle) {
    World* world = resolveIdleWorld(handle, __func__);
    if (!world) return 0;
    int group = world->materials.createGroup();
    // createGroup signals failure with a negative number; it is reported and turned into 0, as for
    // a refused world.
    if (group < 0) {
        reportViolation(__func__, "out of memory");
        return 0;
    }
    return group;
}

void NewtonMaterialDestroyAllGroupID(const NewtonWorld* handle) {
    if (World* world = resolveIdleWorld(handle, __func__)) world->materials.destroyAllGroups();
}

// Changes a pair in place, which does not move the table, so no idle world is asked for. If find
// gives no pair, the call does nothing and reports nothing.
void NewtonMaterialSetDefaultCollidable(const NewtonWorld* handle, int id0, int id1, int state) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (MaterialPair* pair = world->materials.find(id0, id1)) pair->collidable = state != 0;
}

void NewtonMaterialSetDefaultFriction(const NewtonWorld* handle, int id0, int id1, float staticFriction,
                                      float kineticFriction) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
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

// Replaces the user data and all three callbacks together. To change one of them, pass the other
// values again, since a null argument overwrites what was there.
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
    // The material handle proves that a process callback is running, but not which contact the
    // caller means, so the contact is compared with the one in scope.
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
    // Index 0 picks the first tangent and any other index the second, in the order of dir0 and
    // dir1 in NewtonMaterialGetContactTangentDirections.
    return index == 0 ? p->tangentSpeed0 : p->tangentSpeed1;
}

// Needs no contact handle, because the point comes from the running callback's scope. If either
// output is null, neither is written.
void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, float* position, float* normal) {
    World* world = resolveProcessScope(material, __func__);
    if (!world || !present(__func__, position, normal)) return;
    const ContactPointState* p = currentPoint(world);
    writeVec3(position, p->position);
    writeVec3(normal, p->normal);
}

// Gives the two directions along which the tangent speeds 0 and 1 are measured; both outputs are
// required.
void NewtonMaterialGetContactTangentDirections(const NewtonMaterial* material, float* dir0, float* dir1) {
    World* world = resolveProcessScope(material, __func__);
    if (!world || !present(__func__, dir0, dir1)) return;
    const ContactPointState* p = currentPoint(world);
    writeVec3(dir0, p->tangent0);
    writeVec3(dir1, p->tangent1);
}

}  // extern "C"
