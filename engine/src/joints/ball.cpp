#include "joints/joint_kinds.h"

#include "core/settings.h"

namespace engine {

namespace {
// Limits are looked at from this close (radians): nearer, the speculative
// rows let the joint approach no faster than it can stop in a sub-step.
constexpr float kLimitReach = 0.35f;
constexpr unsigned kUpperTwist = 1u;
constexpr unsigned kLowerTwist = 2u;
}  // namespace

void ballLimitRows(JointRowSet& set, const JointRowChoice& choice) {
    if (choice.cone) set.coneLimitRow();
    BallTwist twist;
    if (!(choice.twist & (kUpperTwist | kLowerTwist)) || !ballTwist(set, twist)) return;
    const float angle = twist.angle();
    if (choice.twist & kUpperTwist) set.twistLimitRow(1, angle, twist.axis);
    if (choice.twist & kLowerTwist) set.twistLimitRow(-1, angle, twist.axis);
}

void ballRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt) {
    set.pointRows();
    const Joint& j = *set.joint;
    if (!refresh) {
        choice.cone = j.coneAngle > 0.0f && ballConeAngle(set) > j.coneAngle - kLimitReach;
        choice.twist = 0u;
        BallTwist twist;
        if (j.twistAngle > 0.0f && ballTwist(set, twist)) {
            const float angle = twist.angle();
            if (angle > j.twistAngle - kLimitReach) choice.twist |= kUpperTwist;
            if (angle < -j.twistAngle + kLimitReach) choice.twist |= kLowerTwist;
        }
    }
    ballLimitRows(set, choice);
    if (j.frictionTorque > 0.0f) set.frictionRows(j.frictionTorque * dt / static_cast<float>(kSolverSubSteps));
}

}  // namespace engine
