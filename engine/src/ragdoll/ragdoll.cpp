/*
 * Builds and tears down figures made of box bodies, where a bone with a parent hangs from it by a
 * ball joint. addBone places a bone from its parent's present pose and appends it, so a parent
 * precedes its children in the bones array, and destroyRagDoll walks that array backwards. A
 * bone's frame sits at one end of its box while the body's sits at the centre; the transform
 * queries convert between the two. Setting limits also stores the cosines that the joint
 * projection tests.
 */
#include "ragdoll/ragdoll.h"

#include <cmath>

#include "collision/shape.h"
#include "core/handle.h"
#include "core/settings.h"
#include "core/trig.h"
#include "world/joints.h"
#include "world/world.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

// The bone frame sits half a length behind the body's centre along x.
Transform boneFromBody(const Body& body, float halfLength) {
    Transform t = body.transform();
    t.position = t.position - t.rotation.c0 * halfLength;
    return t;
}

Body* createBoneBody(World& world, float mass, const Vec3& size, const Transform& boneTransform) {
    Shape* shape = createBox(&world.allocator, size, Transform{});
    if (!shape) return nullptr;
    CollisionEntry* entry = createCollisionEntry(world, shape);
    if (!entry) {
        releaseShape(&world.allocator, shape);
        return nullptr;
    }
    Body* body = createBody(world, *entry);
    releaseCollisionApiReference(world, *entry);
    if (!body) return nullptr;
    // The box as the shape clamped it: its inertia matches what collides.
    Vec3 full = shape->halfExtents * 2.0f;
    Vec3 squared = mul(full, full);
    float twelfth = mass / 12.0f;
    // Solid box inertia from full edge lengths: mass 12 and edges 2, 1, 1 give (2, 5, 5).
    setBodyMass(world, *body, mass, Vec3{twelfth * (squared.y + squared.z), twelfth * (squared.x + squared.z),
                                         twelfth * (squared.x + squared.y)});
    Transform centre = boneTransform;
    // The reverse of boneFromBody. It must use the clamped half extent, which addBone also keeps
    // as halfLength, or the bone's origin would not read back where it was placed.
    centre.position = centre.position + centre.rotation.c0 * shape->halfExtents.x;
    setBodyPlacement(world, *body, centre);
    return body;
}

// Cosine below which the projection measures the angle itself. A limit that is off, or that
// reaches a half turn once the slop is added, gives -2: no cosine is below it, and the twist test
// skips values under -1.
float projectionCosine(float limit) {
    const float from = limit + kRagDollProjectionAngularSlop;
    return limit > 0.0f && from < kPi ? trig::cos(from) : -2.0f;
}

void freeBone(World& world, Bone* bone) {
    world.boneHandles.remove(bone->handle);
    world.allocator.destroy(bone);
}

void unlist(World& world, RagDoll& ragDoll) {
    int index = ragDoll.listIndex;
    world.ragDolls.removeSwap(index);
    // The last figure now fills the hole and needs its new index; when the removed figure was
    // itself last, nothing moved.
    if (index < world.ragDolls.size()) world.ragDolls[index]->listIndex = index;
    world.ragDollHandles.remove(ragDoll.handle);
}

}  // namespace

RagDoll* createRagDoll(World& world) {
    RagDoll* ragDoll = world.allocator.create<RagDoll>();
    if (!ragDoll) return nullptr;
    ragDoll->world = &world;
    ragDoll->handle = world.ragDollHandles.add(ragDoll);
    ragDoll->listIndex = world.ragDolls.size();
    world.ragDolls.push_back(ragDoll);
    // Either the handle or the list entry may have failed to be added; the size shows whether the
    // push took effect, so only a real entry is popped.
    if (!ragDoll->handle || world.ragDolls.size() != ragDoll->listIndex + 1) {
        world.ragDollHandles.remove(ragDoll->handle);
        if (world.ragDolls.size() == ragDoll->listIndex + 1) world.ragDolls.pop_back();
        world.allocator.destroy(ragDoll);
        return nullptr;
    }
    return ragDoll;
}

void destroyRagDoll(World& world, RagDoll& ragDoll) {
    // Children first; each body takes its joints with it.
    for (int i = ragDoll.boneCount - 1; i >= 0; --i) {
        Bone* bone = ragDoll.bones[i];
        // The body must not point at a bone that is about to be freed.
        bone->body->bone = nullptr;
        destroyBody(world, *bone->body);
        freeBone(world, bone);
    }
    unlist(world, ragDoll);
    world.allocator.destroy(&ragDoll);
}

// Frees the figures and bones alone: bodies stay, with their bone pointer cleared, and the handle
// tables are not touched.
void freeRagDolls(World& world) {
    for (RagDoll* ragDoll : world.ragDolls) {
        for (int i = 0; i < ragDoll->boneCount; ++i) {
            ragDoll->bones[i]->body->bone = nullptr;
            world.allocator.destroy(ragDoll->bones[i]);
        }
        world.allocator.destroy(ragDoll);
    }
    world.ragDolls.clear();
}

Bone* addBone(RagDoll& ragDoll, Bone* parent, void* userData, float mass, const Transform& local, const Vec3& size) {
    if (!ragDoll.open || ragDoll.boneCount == kMaxBonesPerRagDoll) return nullptr;
    if (parent && parent->ragDoll != &ragDoll) return nullptr;
    World& world = *ragDoll.world;
    // For a bone without a parent, local is already its world placement.
    Transform global = parent ? boneGlobalTransform(*parent) * local : local;
    Bone* bone = world.allocator.create<Bone>();
    if (!bone) return nullptr;
    bone->handle = world.boneHandles.add(bone);
    bone->body = bone->handle ? createBoneBody(world, mass, size, global) : nullptr;
    if (!bone->body) {
        freeBone(world, bone);
        return nullptr;
    }
    bone->ragDoll = &ragDoll;
    bone->parent = parent;
    bone->userData = userData;
    bone->halfLength = bone->body->shape->halfExtents.x;
    bone->body->bone = bone;
    bone->body->forceCallback = ragDoll.forceCallback;
    if (parent) {
        // Joined at the child's origin; limits come with setBoneLimits.
        bone->joint = createJoint(world, JointKind::Ball, global.position, global.rotation.c0, *bone->body, parent->body);
        // Scales with mass times full length: mass 3 and half length 0.2 give 1.2 times the
        // constant.
        if (bone->joint) bone->joint->frictionTorque = mass * 2.0f * bone->halfLength * kRagDollJointFriction;
        if (!bone->joint) {
            bone->body->bone = nullptr;
            destroyBody(world, *bone->body);
            freeBone(world, bone);
            return nullptr;
        }
    }
    // Counted only once everything has succeeded, so a failed call leaves the figure's bones as
    // they were.
    ragDoll.bones[ragDoll.boneCount++] = bone;
    return bone;
}

void setBoneLimits(Bone& bone, const Vec3& coneDirection, float maxConeAngle, float maxTwistAngle) {
    if (!bone.joint) return;
    // The direction is given in the bone's frame and turned to world space at the present pose.
    Vec3 pin = boneGlobalTransform(bone).rotation * coneDirection;
    setBallConeLimits(*bone.ragDoll->world, *bone.joint, pin, maxConeAngle, maxTwistAngle);
    // Taken from the joint after the call above, since the projection turns bodies back to the
    // joint's own angles.
    bone.coneProjectionCosine = projectionCosine(bone.joint->coneAngle);
    bone.twistProjectionCosine = projectionCosine(bone.joint->twistAngle);
}

void reportBoneMoved(const Bone& bone) {
    if (bone.ragDoll->transformCallback) bone.ragDoll->transformCallback(toApi<const NewtonRagDollBone>(bone.handle));
}

Transform boneGlobalTransform(const Bone& bone) { return boneFromBody(*bone.body, bone.halfLength); }

Transform boneLocalTransform(const Bone& bone) {
    Transform global = boneGlobalTransform(bone);
    if (!bone.parent) return global;
    return inverse(boneGlobalTransform(*bone.parent)) * global;
}

void setRagDollForceCallback(RagDoll& ragDoll, BodyForceCallback callback) {
    // Kept on the figure too, because addBone copies it to bones added later.
    ragDoll.forceCallback = callback;
    for (int i = 0; i < ragDoll.boneCount; ++i) ragDoll.bones[i]->body->forceCallback = callback;
}

}  // namespace engine
