// Rag-doll callbacks: bones pose a DBPro object and rotate its limbs, and
// bone bodies take the standard or the rag doll's own gravity and buoyancy.
#include "body/body_table.h"
#include "body/forces.h"
#include "frame/frame.h"
#include "frame/host_binding.h"
#include "ragdoll/ragdoll_table.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

Vector4 eulerDegrees(const Matrix4& matrix) {
    Vector4 euler;
    NewtonGetEulerAngle(matrix.data(), &euler.x);
    euler.x *= RadToDeg;
    euler.y *= RadToDeg;
    euler.z *= RadToDeg;
    return euler;
}

// A bone of limb 0 places and turns the whole object (rotation first); any
// other limb is turned by the bone's matrix relative to its parent, times
// the offset, and keeps its place in the object's limb hierarchy. A bone
// bound to no object (0) drives nothing: DBPro stops a program with a
// runtime error for object 0.
void ragDollTransform(const NewtonRagDollBone* newtonBone) {
    const BoneRecord* bone = static_cast<const BoneRecord*>(NewtonRagDollBoneGetUserData(newtonBone));
    if (bone == nullptr || bone->object == 0) return;
    Matrix4 tmatrix;
    if (bone->limb == 0) {
        NewtonRagDollBoneGetGlobalMatrix(newtonBone, tmatrix.data());
        Vector4 euler = eulerDegrees(tmatrix);
        hostRotate(bone->object, euler.x, euler.y, euler.z);
        hostPosition(bone->object, tmatrix.pos.x, tmatrix.pos.y, tmatrix.pos.z);
        return;
    }
    NewtonRagDollBoneGetLocalMatrix(newtonBone, tmatrix.data());
    tmatrix = tmatrix.Multiply(bone->offset);
    Vector4 euler = eulerDegrees(tmatrix);
    hostRotateLimb(bone->object, bone->limb, euler.x, euler.y, euler.z);
}

// A bone added while the body table was full has no body entry: its bone is
// found through the engine instead, and it takes its rag doll's gravity
// without buoyancy, since buoyancy settings live in a body entry.
void ragDollForceAndTorque(const NewtonBody* body) {
    int bodyId = bodyIdOf(body);
    BodyRecord* entry = bodyId != kNoBody ? &bodyTable[bodyId] : nullptr;
    const BoneRecord* bone = entry != nullptr ? boneOfBody(bodyId) : nullptr;
    if (bone == nullptr) bone = boneOfEngineBody(body);
    if (bone == nullptr || bone->ragDoll == nullptr) return;
    float mass, Ixx, Iyy, Izz;
    NewtonBodyGetMassMatrix(body, &mass, &Ixx, &Iyy, &Izz);
    const RagDollRecord& ragDoll = *bone->ragDoll;
    Vector4 force = perUnitMass(ragDoll.ownGravity != 0 ? ragDoll.gravity : standardGravity, mass);
    NewtonBodySetForce(body, &force.x);
    if (entry != nullptr) addBuoyancy(body, *entry);
}

void installForceCallback(int ragDoll, int mode) {
    ragDollTable[ragDoll].ownGravity = mode;
    NewtonRagDollSetForceAndTorqueCallback(ragDollTable[ragDoll].newtonRagDoll, ragDollForceAndTorque);
}

}  // namespace

void KWZ_NewtonRagDollSetTransformCallback(int ragDoll) {
    if (checkRagDoll(ragDoll)) NewtonRagDollSetTransformCallback(ragDollTable[ragDoll].newtonRagDoll, ragDollTransform);
}

void KWZ_NewtonRagDollSetForceAndTorqueCallback(int ragDoll) {
    if (checkRagDoll(ragDoll)) installForceCallback(ragDoll, 0);
}

void KWZ_NewtonRagDollSetForceAndTorqueCallback(int ragDoll, int mode) {
    if (checkRagDoll(ragDoll)) installForceCallback(ragDoll, mode);
}
