/*
 * Creates, changes and ends joints while keeping three records in step: the handle table, the
 * dense world.joints array with each joint's listIndex, and the links held by the joined bodies.
 * Pivots and axes are stored in each body's own frame, or in world space where there is no parent.
 * Creating a joint or changing its settings wakes the joined bodies, so that a sleeping island
 * responds. Destruction unlinks at once but may leave the memory to freePendingJoints.
 */
#include "world/joints.h"

#include "core/handle.h"
#include "world/constraint_graph.h"
#include "world/sleep.h"
#include "world/world.h"

namespace engine {

namespace {
// The inverse rotation, for unit quaternions only.
Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

Vec3 unitOrX(const Vec3& v) {
    Vec3 n = normalize(v);
    return lengthSquared(n) > 0.0f ? n : Vec3{1.0f, 0.0f, 0.0f};
}

// The pin and its reference axis into both bodies' frames.
void takePin(Joint& joint, const Vec3& pin) {
    Vec3 axis = unitOrX(pin);
    Vec3 reference, third;
    orthonormalBasis(axis, reference, third);
    joint.pinChild = mulT(joint.child->rotation, axis);
    joint.referenceChild = mulT(joint.child->rotation, reference);
    joint.pinParent = joint.parent ? mulT(joint.parent->rotation, axis) : axis;
    joint.referenceParent = joint.parent ? mulT(joint.parent->rotation, reference) : reference;
}

void wakeJoined(World& world, Joint& joint) {
    if (!joint.child->destroyed) wakeBody(world, *joint.child);
    if (joint.parent && !joint.parent->destroyed) wakeBody(world, *joint.parent);
}

// The last joint moves into the freed slot, so its listIndex must follow: freeing index 1 of 5
// moves joint 4 to 1. If the freed joint was the last, index equals the new size and nothing needs
// mending.
void freeJoint(World& world, Joint& joint) {
    int index = joint.listIndex;
    world.joints.removeSwap(index);
    if (index < world.joints.size()) world.joints[index]->listIndex = index;
    world.jointPool.destroy(&joint);
}
}  // namespace

Joint* createJoint(World& world, JointKind kind, const Vec3& pivot, const Vec3& pin, Body& child, Body* parent) {
    Joint* joint = world.jointPool.create();
    if (!joint) return nullptr;
    joint->handle = world.jointHandles.add(joint);
    joint->listIndex = world.joints.size();
    world.joints.push_back(joint);
    // A push_back that failed shows only as an unchanged size. Either failure undoes the steps
    // taken so far; the bodies are not linked yet.
    if (!joint->handle || world.joints.size() != joint->listIndex + 1) {
        world.jointHandles.remove(joint->handle);
        if (world.joints.size() == joint->listIndex + 1) world.joints.pop_back();
        world.jointPool.destroy(joint);
        return nullptr;
    }
    joint->kind = kind;
    joint->child = &child;
    joint->parent = parent;
    joint->pivotChild = applyInverse(child.transform(), pivot);
    joint->pivotParent = parent ? applyInverse(parent->transform(), pivot) : pivot;
    takePin(*joint, pin);
    Quat parentOrientation = parent ? parent->orientation : Quat{};
    // The child's orientation as seen from the parent at creation; equal orientations give the
    // identity.
    joint->restRelative = conjugate(parentOrientation) * child.orientation;
    linkJoint(*joint);
    wakeJoined(world, *joint);
    return joint;
}

// The flag is set before the callback, so a destructor that destroys this joint again returns at
// once. The handle is removed only after the callback has received it.
void destroyJoint(World& world, Joint& joint) {
    if (joint.destroyed) return;
    joint.destroyed = true;
    if (joint.destructor) joint.destructor(toApi<const NewtonJoint>(joint.handle));
    world.jointHandles.remove(joint.handle);
    unlinkJoint(joint);
    // The joint no longer links the two bodies, so waking one would not reach the other through
    // it; both are woken.
    wakeJoined(world, joint);
    // The pair may collide again.
    joint.child->proxyMoved = true;
    // While removals are deferred the joint stays allocated and listed in world.joints, marked
    // destroyed.
    if (world.deferRemovals > 0) {
        world.pendingJointRemoval.push_back(&joint);
        return;
    }
    freeJoint(world, joint);
}

void destroyJointsOf(World& world, Body& body) {
    // Each destruction unlinks its edge; a destructor may end other joints.
    while (body.joints) destroyJoint(world, *body.joints->joint);
}

void freeAllJoints(World& world) {
    for (Joint* joint : world.joints) {
        unlinkJoint(*joint);
        world.jointHandles.remove(joint->handle);
        world.jointPool.destroy(joint);
    }
    // Joints awaiting removal were still in world.joints and were freed by the loop above, so the
    // pending list is only cleared; freeing from it would free them twice.
    world.joints.clear();
    world.pendingJointRemoval.clear();
}

void freePendingJoints(World& world) {
    for (Joint* joint : world.pendingJointRemoval) freeJoint(world, *joint);
    world.pendingJointRemoval.clear();
}

void setJointCollisionState(World& world, Joint& joint, int state) {
    joint.collisionState = state;
    joint.child->proxyMoved = true;
    wakeJoined(world, joint);
}

void setBallConeLimits(World& world, Joint& joint, const Vec3& pin, float cone, float twist) {
    takePin(joint, pin);
    // Negative and NaN angles both fail the comparison and become 0.
    joint.coneAngle = cone > 0.0f ? cone : 0.0f;
    joint.twistAngle = twist > 0.0f ? twist : 0.0f;
    wakeJoined(world, joint);
}

void setUpVectorPin(World& world, Joint& joint, const Vec3& pin) {
    // The body's axis stays the one chosen at creation; only the world pin turns.
    joint.pinParent = unitOrX(pin);
    wakeJoined(world, joint);
}

}  // namespace engine
