// Creating and destroying bodies, binding DBPro objects, the table queries,
// and the destructor, activation and leave-world callbacks.
//
// The engine can destroy a body by itself (leaving the world, destroying all
// bodies, destroying the world). So that no dead handle is ever passed on,
// every body gets the destructor callback when it is made; whether the
// program asked for it only decides what the callback does: with it, the
// entry is freed and the object deleted; without it, the entry stays in use
// but forgets the handle, and commands then treat it as undefined, until a
// create that finds no free entry takes such entries back.
#include "body/body_table.h"
#include "collision/collision_table.h"
#include "frame/frame.h"
#include "frame/host_binding.h"
#include "frame/world.h"
#include "math/registers.h"
#include "platform/platform.h"
#include "ragdoll/ragdoll_table.h"
#include "resources/commands.h"

namespace kwz {
namespace {

// Per entry: whether the program installed the destructor callback.
bool destructorRequested[kBodyTableSize];

int indexOf(const BodyRecord* record) { return static_cast<int>(record - bodyTable); }

void bodyDestructor(const NewtonBody* body) {
    BodyRecord* record = recordOf(body);
    if (record == nullptr) return;
    if (destructorRequested[indexOf(record)]) {
        // DBPro stops the program with a runtime error when asked to delete
        // an object that does not exist, object 0 included: an unbound body,
        // or one whose object the program deleted itself, deletes nothing.
        if (record->object > 0 && hostGetExist(record->object) != 0) hostDeleteEx(record->object);
        record->inUse = 0;
        record->object = 0;
        destructorRequested[indexOf(record)] = false;
    }
    record->newtonBody = nullptr;
}

void bodyActivation(const NewtonBody* body, unsigned state) {
    if (BodyRecord* record = recordOf(body)) record->activeState = static_cast<int>(state);
}

// A bone's body only stops simulating: it lives and dies with its rag doll.
void bodyLeftWorld(const NewtonBody* body) {
    if (boneOfEngineBody(body) == nullptr) NewtonDestroyBody(worldHandle, body);
}

bool inTable(int body) { return body >= 0 && body < kBodyTableSize; }

BodyRecord* freeEntry() {
    for (int id = 1; id < kBodyTableSize; ++id) {
        if (bodyTable[id].inUse == 0) return &bodyTable[id];
    }
    return nullptr;
}

// Entries still in use whose engine body is gone (destroyed with all bodies
// and no destructor callback asked for) are taken back only when the table
// is otherwise full: until then they answer as they always did.
BodyRecord* freeOrReclaimedEntry() {
    if (BodyRecord* record = freeEntry()) return record;
    for (int id = 1; id < kBodyTableSize; ++id) {
        if (bodyTable[id].inUse == 1 && bodyTable[id].newtonBody == nullptr) resetBody(bodyTable[id]);
    }
    return freeEntry();
}

}  // namespace

void releaseBodyEntry(int id) {
    resetBody(bodyTable[id]);
    destructorRequested[id] = false;
}

}  // namespace kwz

using namespace kwz;

int KWZ_NewtonCreateBody(int collision) {
    if (!checkCollision(collision)) return kFailedInt;
    NewtonBody* body = NewtonCreateBody(worldHandle, collisionTable[collision].newtonCollision);
    NewtonBodySetDestructorCallback(body, bodyDestructor);
    if (BodyRecord* record = freeOrReclaimedEntry()) {
        record->inUse = 1;
        record->newtonBody = body;
        NewtonBodySetUserData(body, record);
        return indexOf(record);
    }
    NewtonDestroyBody(worldHandle, body);
    platform::showErrorBox("Rigid Body table is full!");
    return kFailedInt;
}

// A bone's body lives and dies with its rag doll.
void KWZ_NewtonDestroyBody(int body) {
    if (!checkBody(body)) return;
    if (boneOfBody(body) != nullptr) {
        platform::showErrorBox("Rigid Body %d belongs to a RagDoll!", body);
        return;
    }
    NewtonDestroyBody(worldHandle, engineBody(body));
    resetBody(bodyTable[body]);
}

int KWZ_BodyExist(int body) { return inTable(body) ? bodyTable[body].inUse : 0; }

int KWZ_BodyActive(int body) { return inTable(body) ? bodyTable[body].activeState : -1; }

int KWZ_GetBody(int object) {
    for (int id = 1; id < kBodyTableSize; ++id) {
        if (bodyTable[id].object == object) return id;
    }
    return kNoBody;
}

int KWZ_GetDBPro(int body) { return inTable(body) && bodyTable[body].inUse == 1 ? bodyTable[body].object : 0; }

void KWZ_BodySetDBProData(int body, int object) {
    if (!checkBody(body)) return;
    if (hostGetExist(object) != 0) bodyTable[body].object = object;
}

void KWZ_NewtonBodySetDestructorCallback(int body) {
    if (!checkBody(body)) return;
    destructorRequested[body] = true;
    NewtonBodySetDestructorCallback(engineBody(body), bodyDestructor);
}

void KWZ_NewtonBodySetAutoactiveCallback(int body) {
    if (!checkBody(body)) return;
    NewtonBodySetAutoactiveCallback(engineBody(body), bodyActivation);
}

void KWZ_NewtonSetWorldSize() {
    if (!checkWorld()) return;
    NewtonSetWorldSize(worldHandle, &vectorRegister(1).x, &vectorRegister(2).x);
}

void KWZ_NewtonSetBodyLeaveWorldEvent(int enable) {
    if (enable != 1 || !checkWorld()) return;
    NewtonSetBodyLeaveWorldEvent(worldHandle, bodyLeftWorld);
}

void KWZ_NewtonWorldFreezeBody(int body) {
    if (!checkBody(body)) return;
    NewtonWorldFreezeBody(worldHandle, engineBody(body));
}

void KWZ_NewtonWorldUnfreezeBody(int body) {
    if (!checkBody(body)) return;
    NewtonWorldUnfreezeBody(worldHandle, engineBody(body));
}

void KWZ_NewtonDestroyAllBodies() {
    if (!checkWorld()) return;
    NewtonDestroyAllBodies(worldHandle);
}
