// The flat API of worlds: creation, update, size, freezing, Euler angles, and the debugging hooks.
#include "newton_api.h"

#include "core/euler.h"
#include "newton_debug.h"
#include "api/api_handles.h"
#include "world/sleep.h"
#include "world/step.h"

using namespace engine;
using namespace engine::api;

extern "C" {

NewtonViolationHook NewtonSetViolationHook(NewtonViolationHook hook) { return setViolationHook(hook); }

int NewtonGetViolationCount(void) { return violationCount(); }

NewtonViolationHook NewtonSetRejectedInputHook(NewtonViolationHook hook) { return setRejectedInputHook(hook); }

NewtonWorld* NewtonCreate(NewtonAllocMemory allocate, NewtonFreeMemory release) {
    // Both callbacks go to createWorld unchecked by this function; a null result is reported as a
    // violation and returned to the caller as null.
    World* world = createWorld(allocate, release);
    if (!world) {
        reportViolation(__func__, "no world slot or memory left");
        return nullptr;
    }
    return toApi<NewtonWorld>(world->handle);
}

void NewtonDestroy(const NewtonWorld* handle) {
    // Requires an idle world, because a running update still works on the world that would be
    // destroyed.
    if (World* world = resolveIdleWorld(handle, __func__)) destroyWorld(world);
}

void NewtonUpdate(const NewtonWorld* handle, float timestep) {
    // The idle check also stops nesting: a callback run by the update cannot start another update
    // of the same world.
    if (World* world = resolveIdleWorld(handle, __func__)) updateWorld(*world, timestep);
}

void NewtonSetMinimumFrameRate(const NewtonWorld* handle, float frameRate) {
    if (World* world = resolveWorld(handle, __func__)) setMinimumFrameRate(*world, frameRate);
}

void NewtonSetWorldSize(const NewtonWorld* handle, const float* minPoint, const float* maxPoint) {
    World* world = resolveWorld(handle, __func__);
    // The two corners are read only after both pointers are known to be present; if either is
    // null, the world keeps its size.
    if (world && present(__func__, minPoint, maxPoint)) setWorldSize(*world, readVec3(minPoint), readVec3(maxPoint));
}

void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* handle, NewtonBodyLeaveWorld callback) {
    // A world holds one such callback, so a new one replaces the last.
    if (World* world = resolveWorld(handle, __func__)) world->leaveWorld = callback;
}

void NewtonWorldFreezeBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    // The body is resolved against this world, so the world and body given to freezeBody belong
    // together.
    if (Body* body = resolve<Body>(bodyHandle, __func__, world)) freezeBody(*world, *body);
}

void NewtonWorldUnfreezeBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    if (Body* body = resolve<Body>(bodyHandle, __func__, world)) wakeBody(*world, *body);
}

void NewtonDestroyAllBodies(const NewtonWorld* handle) {
    if (World* world = resolveWorld(handle, __func__)) destroyAllBodies(*world);
}

void NewtonSetEulerAngle(const float* eulerAngles, float* matrix) {
    // Needs no world handle, so the conversion works before any world exists.
    if (!present(__func__, eulerAngles, matrix)) return;
    toApiMatrix(eulerToTransform(readVec3(eulerAngles)), matrix);
}

void NewtonGetEulerAngle(const float* matrix, float* eulerAngles) {
    if (!present(__func__, matrix, eulerAngles)) return;
    // Only the rotation part is used: two matrices that differ just in position give the same
    // angles. The output comes first in writeVec3, the reverse of toApiMatrix.
    writeVec3(eulerAngles, eulerFromRotation(fromApiMatrix(matrix).rotation));
}

}  // extern "C"
