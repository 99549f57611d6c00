// Rag dolls: figures of box bones, each an ordinary body joined to its
// parent bone by a ball joint with cone and twist limits. The figure owns
// its bones' bodies and joints.
//
// A bone's frame has its origin at the joint to its parent and its length
// along +x; its body is the box centred half a length further along x, with
// the bone's rotation, so the body's centre of mass is the box's centre.
#pragma once

#include <cstdint>

#include "core/math.h"
#include "dynamics/body.h"

struct NewtonRagDollBone;

namespace engine {

struct World;
struct Joint;
struct RagDoll;

using RagDollTransformCallback = void (*)(const NewtonRagDollBone*);

constexpr int kMaxBonesPerRagDoll = 127;

struct Bone {
    RagDoll* ragDoll = nullptr;
    Bone* parent = nullptr;
    Body* body = nullptr;
    Joint* joint = nullptr;  // to the parent's body; null for the root
    uint32_t handle = 0;
    void* userData = nullptr;
    float halfLength = 0.0f;
    // Cosines of the cone and twist angles the projection turns a joint
    // back from (its limits plus the projection's slop); below -1, never.
    float coneProjectionCosine = -2.0f;
    float twistProjectionCosine = -2.0f;
};

struct RagDoll {
    World* world = nullptr;
    uint32_t handle = 0;
    int listIndex = -1;  // in world->ragDolls
    bool open = false;   // between Begin and End: bones may be added
    Bone* bones[kMaxBonesPerRagDoll] = {};
    int boneCount = 0;
    RagDollTransformCallback transformCallback = nullptr;
    BodyForceCallback forceCallback = nullptr;
};

// Null when memory or handles ran out.
RagDoll* createRagDoll(World& world);
// Destroys the bones' joints and bodies (their destructor callbacks run),
// then the figure.
void destroyRagDoll(World& world, RagDoll& ragDoll);
// At the world's end, whose bodies and joints go with it: frees the figures.
void freeRagDolls(World& world);

// Null when the figure is not open or full, the parent is of another
// figure, or memory ran out. local is relative to the parent bone's frame
// (global for the root); size.x is the length. Extents and mass are taken
// as NewtonCreateBox and NewtonBodySetMassMatrix take them.
Bone* addBone(RagDoll& ragDoll, Bone* parent, void* userData, float mass, const Transform& local, const Vec3& size);
// coneDirection in the bone's frame; radians, 0 turns a limit off.
void setBoneLimits(Bone& bone, const Vec3& coneDirection, float maxConeAngle, float maxTwistAngle);
Transform boneGlobalTransform(const Bone& bone);
Transform boneLocalTransform(const Bone& bone);
void setRagDollForceCallback(RagDoll& ragDoll, BodyForceCallback callback);
// The update moved the bone's body: the figure's transform callback runs.
void reportBoneMoved(const Bone& bone);
// After a sub-step's solve: every figure's joint points pulled together.
void projectRagDollJoints(World& world);

}  // namespace engine
