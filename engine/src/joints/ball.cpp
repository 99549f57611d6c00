#include "joints/joint_kinds.h"

namespace engine {

namespace {
// Limits are looked at from this close (radians): nearer, the speculative
// rows let the joint approach no faster than it can stop in a sub-step.
constexpr float kLimitReach = 0.35f;
}  // namespace

void ballRows(JointRowSet& set, JointRowChoice& choice, bool refresh) {
    set.pointRows();
    const Joint& j = *set.joint;
    if (!refresh) {
        choice.cone = j.coneAngle > 0.0f && ballConeAngle(set) > j.coneAngle - kLimitReach;
        choice.twist = 0;
        if (j.twistAngle > 0.0f) {
            float twist = ballTwistAngle(set);
            if (twist > j.twistAngle - kLimitReach) choice.twist = 1;
            if (twist < -j.twistAngle + kLimitReach) choice.twist = -1;
        }
    }
    if (choice.cone) set.coneLimitRow();
    if (choice.twist != 0) set.twistLimitRow(choice.twist);
}

}  // namespace engine
