// After each sub-step's solve the figures' joints are put back together at
// the position level (non-linear Gauss-Seidel, as Box2D and Jolt do for
// joints after the velocity solve): the joint points are pulled together and
// a cone or twist beyond its limit is turned back to it, so a hard landing
// that the velocity iterations could not fully propagate along a limb leaves
// nothing for the next step to inherit. Only errors beyond a slop are
// projected, and only back to the slop: smaller ones are the velocity
// rows' to settle, so a limb pressed by a contact against its limit is not
// pushed back into the contact at every sub-step. Only placements change,
// never velocities, so the projection adds no energy.
#include "ragdoll/ragdoll.h"

#include "collision/shape.h"
#include "core/settings.h"
#include "core/trig.h"
#include "joints/joint.h"
#include "joints/joint_rows.h"
#include "world/world.h"

namespace engine {

namespace {

struct Mobility {
    float invMass = 0.0f;
    Mat33 invInertia = Mat33::zero();
};

Mobility mobilityOf(const Body& body) {
    if (!body.isSimulated()) return Mobility{};
    return Mobility{body.invMass, body.invInertiaWorld};
}

// Moves both bodies so that the child's pivot meets the parent's, sharing
// the correction by their masses and inertias. True when it moved them.
bool closeJoint(const Joint& joint) {
    Body& child = *joint.child;
    Body& parent = *joint.parent;
    Vec3 childPivot = apply(child.transform(), joint.pivotChild);
    Vec3 parentPivot = apply(parent.transform(), joint.pivotParent);
    Vec3 gap = parentPivot - childPivot;
    if (lengthSquared(gap) < kRagDollProjectionSlop * kRagDollProjectionSlop) return false;
    Mobility mc = mobilityOf(child), mp = mobilityOf(parent);
    if (mc.invMass == 0.0f && mp.invMass == 0.0f) return false;
    Vec3 rc = childPivot - child.position, rp = parentPivot - parent.position;
    Mat33 sc = skew(rc), sp = skew(rp);
    float m = mc.invMass + mp.invMass;
    Mat33 k = Mat33::diagonal(Vec3{m, m, m}) - sc * mc.invInertia * sc - sp * mp.invInertia * sp;
    float excess = length(gap) - kRagDollProjectionSlop;
    Vec3 shift = inverse(k) * (gap * (excess / length(gap)));
    if (mc.invMass > 0.0f) integratePlacement(child, shift * mc.invMass, mc.invInertia * cross(rc, shift));
    if (mp.invMass > 0.0f) integratePlacement(parent, -shift * mp.invMass, -(mp.invInertia * cross(rp, shift)));
    return true;
}

// Changes the angle whose rate is (omegaChild - omegaParent) . axis by
// angle, turning the two bodies as their inertias share it. True when it
// turned them.
bool turnBack(Body& child, Body& parent, const Vec3& axis, float angle) {
    Mobility mc = mobilityOf(child), mp = mobilityOf(parent);
    float k = dot(axis, mc.invInertia * axis) + dot(axis, mp.invInertia * axis);
    if (!(k > 0.0f)) return false;
    float turn = angle / k;
    if (mc.invMass > 0.0f) integratePlacement(child, Vec3{}, mc.invInertia * axis * turn);
    if (mp.invMass > 0.0f) integratePlacement(parent, Vec3{}, -(mp.invInertia * axis * turn));
    return true;
}

// The cone about the parent's pin and the twist about the child's, measured
// as the joint's limit rows measure them; a joint within its limits is told
// by the cosines alone. True when it turned the bodies.
bool limitJoint(const Bone& bone) {
    const Joint& joint = *bone.joint;
    Body& child = *joint.child;
    Body& parent = *joint.parent;
    bool turned = false;
    const Vec3 pp = parent.rotation * joint.pinParent, pc = child.rotation * joint.pinChild;
    const float coneCosine = dot(pp, pc);
    if (coneCosine < bone.coneProjectionCosine) {
        Vec3 across = cross(pp, pc);
        float sine = length(across);
        float cone = trig::atan2(sine, coneCosine);
        float limit = joint.coneAngle + kRagDollProjectionAngularSlop;
        if (cone > limit && sine > 1.0e-6f) turned = turnBack(child, parent, across / sine, limit - cone);
    }
    BallTwist twist;
    if (bone.twistProjectionCosine >= -1.0f &&
        ballTwist(pp, parent.rotation * joint.referenceParent, pc, child.rotation * joint.referenceChild, twist) &&
        twist.cosine < bone.twistProjectionCosine) {
        const float angle = twist.angle();
        const float limit = joint.twistAngle + kRagDollProjectionAngularSlop;
        if (angle > limit) turned = turnBack(child, parent, twist.axis, limit - angle) || turned;
        if (angle < -limit) turned = turnBack(child, parent, twist.axis, -limit - angle) || turned;
    }
    return turned;
}

}  // namespace

void projectRagDollJoints(World& world) {
    if (world.ragDolls.empty()) return;
    for (RagDoll* ragDoll : world.ragDolls) {
        // A pass that corrects nothing ends the projection of the figure.
        bool corrected = true;
        for (int pass = 0; pass < kRagDollProjectionPasses && corrected; ++pass) {
            corrected = false;
            for (int i = 1; i < ragDoll->boneCount; ++i) {
                const Bone& bone = *ragDoll->bones[i];
                if (!bone.joint) continue;
                bool turned = limitJoint(bone);
                bool moved = closeJoint(*bone.joint);
                corrected = corrected || turned || moved;
            }
        }
        for (int i = 0; i < ragDoll->boneCount; ++i) {
            Body& body = *ragDoll->bones[i]->body;
            if (body.isSimulated()) body.aabb = computeAabb(body.shape, body.transform());
        }
    }
}

}  // namespace engine
