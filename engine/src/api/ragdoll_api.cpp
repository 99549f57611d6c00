// The flat API of rag dolls. Figures are made, grown and destroyed only
// outside the world's update: their bodies and joints take part in it.
#include "newton_api.h"

#include "api/api_handles.h"
#include "ragdoll/ragdoll.h"

using namespace engine;
using namespace engine::api;

namespace {

// The world of a figure, when it may change now.
bool idle(const RagDoll& ragDoll, const char* function) {
    // The stepping flag belongs to the world, so while one figure's world updates, a figure in
    // another world may still change. On refusal the violation carries the caller's name, and the
    // caller must return without touching the figure.
    if (!ragDoll.world->stepping) return true;
    reportViolation(function, "not allowed inside NewtonUpdate");
    return false;
}

}  // namespace

extern "C" {

NewtonRagDoll* NewtonCreateRagDoll(const NewtonWorld* worldHandle) {
    // A creation can fail in two ways, and both give null: the world does not resolve as idle, or
    // createRagDoll finds no slot or memory. The second is reported here.
    World* world = resolveIdleWorld(worldHandle, __func__);
    if (!world) return nullptr;
    RagDoll* ragDoll = createRagDoll(*world);
    if (!ragDoll) {
        reportViolation(__func__, "no rag-doll slot or memory left");
        return nullptr;
    }
    return toApi<NewtonRagDoll>(ragDoll->handle);
}

void NewtonDestroyRagDoll(const NewtonWorld* worldHandle, const NewtonRagDoll* handle) {
    World* world = resolveIdleWorld(worldHandle, __func__);
    if (!world) return;
    // The figure is resolved against the world passed in, and destroyRagDoll runs only if that
    // succeeds.
    if (RagDoll* ragDoll = resolve<RagDoll>(handle, __func__, world)) destroyRagDoll(*world, *ragDoll);
}

void NewtonRagDollBegin(const NewtonRagDoll* handle) {
    // Sets a flag, not a counter: after two calls to Begin a single NewtonRagDollEnd closes the
    // figure.
    if (RagDoll* ragDoll = resolve<RagDoll>(handle, __func__)) ragDoll->open = true;
}

void NewtonRagDollEnd(const NewtonRagDoll* handle) {
    if (RagDoll* ragDoll = resolve<RagDoll>(handle, __func__)) ragDoll->open = false;
}

NewtonRagDollBone* NewtonRagDollAddBone(const NewtonRagDoll* handle, const NewtonRagDollBone* parentHandle,
                                        void* userData, float mass, const float* matrix, const float* size) {
    RagDoll* ragDoll = resolve<RagDoll>(handle, __func__);
    // The order matters: idle dereferences the figure, so the null test comes first, and the
    // pointers must be known to be present before their numbers are checked below.
    if (!ragDoll || !idle(*ragDoll, __func__) || !present(__func__, matrix, size)) return nullptr;
    Bone* parent = nullptr;
    // A null parent handle is valid and passes a null parent to addBone. A handle that is given
    // but does not resolve ends the call instead, so a bad parent never turns into a bone without
    // one.
    if (parentHandle) {
        parent = resolve<Bone>(parentHandle, __func__, ragDoll->world);
        if (!parent) return nullptr;
    }
    // All numbers are checked before addBone runs, so a rejected call leaves the figure as it was.
    // The single mass is passed as an array of length one.
    if (!finiteMatrix(__func__, matrix) || !finite(__func__, size, 3) || !finite(__func__, &mass, 1)) return nullptr;
    Bone* bone = addBone(*ragDoll, parent, userData, mass, fromApiMatrix(matrix), readVec3(size));
    return bone ? toApi<NewtonRagDollBone>(bone->handle) : nullptr;
}

void* NewtonRagDollBoneGetUserData(const NewtonRagDollBone* handle) {
    Bone* bone = resolve<Bone>(handle, __func__);
    // Null is ambiguous: the handle did not resolve, or the bone's user data is itself null.
    return bone ? bone->userData : nullptr;
}

NewtonBody* NewtonRagDollBoneGetBody(const NewtonRagDollBone* handle) {
    Bone* bone = resolve<Bone>(handle, __func__);
    return bone ? toApi<NewtonBody>(bone->body->handle) : nullptr;
}

// The unnamed parameters are accepted but have no effect; only the cone direction and the two
// maximum angles reach setBoneLimits.
void NewtonRagDollBoneSetLimits(const NewtonRagDollBone* handle, const float* coneDir, float, float maxConeAngle,
                                float maxTwistAngle, const float*, float, float) {
    Bone* bone = resolve<Bone>(handle, __func__);
    if (!bone || !present(__func__, coneDir)) return;
    // Packed into an array so that one call checks both angles; if either is not finite, the old
    // limits stay.
    const float angles[2] = {maxConeAngle, maxTwistAngle};
    if (!finite(__func__, coneDir, 3) || !finite(__func__, angles, 2)) return;
    setBoneLimits(*bone, readVec3(coneDir), maxConeAngle, maxTwistAngle);
}

void NewtonRagDollBoneGetLocalMatrix(const NewtonRagDollBone* handle, float* matrix) {
    Bone* bone = resolve<Bone>(handle, __func__);
    // On a bad handle the output matrix is left unwritten, so the caller cannot rely on its
    // contents.
    if (bone && present(__func__, matrix)) toApiMatrix(boneLocalTransform(*bone), matrix);
}

void NewtonRagDollBoneGetGlobalMatrix(const NewtonRagDollBone* handle, float* matrix) {
    Bone* bone = resolve<Bone>(handle, __func__);
    if (bone && present(__func__, matrix)) toApiMatrix(boneGlobalTransform(*bone), matrix);
}

void NewtonRagDollSetTransformCallback(const NewtonRagDoll* handle, NewtonRagDollTransform callback) {
    if (RagDoll* ragDoll = resolve<RagDoll>(handle, __func__)) ragDoll->transformCallback = callback;
}

void NewtonRagDollSetForceAndTorqueCallback(const NewtonRagDoll* handle, NewtonApplyForceAndTorque callback) {
    // Unlike the transform callback, which is a plain field of the figure, this one is handed to
    // setRagDollForceCallback.
    if (RagDoll* ragDoll = resolve<RagDoll>(handle, __func__)) setRagDollForceCallback(*ragDoll, callback);
}

}  // extern "C"
