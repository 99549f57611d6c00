/*
 * Measures a joint on demand from its bodies' current poses. A query builds a temporary row set
 * holding just the joint and two poses, then uses the same geometry helpers as the solver rows, so
 * both agree on angles and signs. Nothing is written back to the joint.
 */
#include "joints/joint_state.h"

#include "joints/joint_rows.h"

namespace engine {

namespace {
JointRowSet presentSet(const Joint& joint) {
    JointRowSet set;
    set.joint = const_cast<Joint*>(&joint);
    set.child = poseOf(joint.child, joint.inCallback);
    set.parent = poseOf(joint.parent, joint.inCallback);
    return set;
}

// Velocity of the material point p of the body at this pose.
Vec3 pointVelocity(const JointPose& pose, const Vec3& p) { return pose.velocity + cross(pose.omega, p - pose.position); }
}  // namespace

float jointAngle(const Joint& joint) {
    JointRowSet set = presentSet(joint);
    return unwrapAngle(joint.unwrappedAngle, jointPinAngle(set));
}

float jointOmega(const Joint& joint) {
    JointRowSet set = presentSet(joint);
    return dot(set.child.omega - set.parent.omega, set.parentPin());
}

float jointPosition(const Joint& joint) {
    JointRowSet set = presentSet(joint);
    return dot(set.childPivot() - set.parentPivot(), set.parentPin());
}

float jointVelocity(const Joint& joint) {
    JointRowSet set = presentSet(joint);
    // Both velocities are taken at this one point, so a rigid rotation of the pair cancels out.
    Vec3 p = set.childPivot();
    return dot(pointVelocity(set.child, p) - pointVelocity(set.parent, p), set.parentPin());
}

Vec3 ballAngle(const Joint& joint) { return jointRelativeRotation(presentSet(joint)); }

Vec3 ballOmega(const Joint& joint) {
    JointRowSet set = presentSet(joint);
    return set.child.omega - set.parent.omega;
}

float stopAcceleration(float now, float rate, float target, float dt) {
    if (!(dt > 0.0f)) return 0.0f;
    // With now 0, rate 1, target 0.5 and dt 0.1 this gives 50 - 10 = 40: the rate becomes 5 and
    // covers 0.5.
    return (target - now) / (dt * dt) - rate / dt;
}

}  // namespace engine
