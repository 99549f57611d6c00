/*
 * Leaves two bodies free to slide along and turn about one pin, with optional user rows on both
 * motions.
 */
#include "joints/joint_kinds.h"

namespace engine {

void corkscrewRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt) {
    set.pointRowsAcrossPin();
    set.alignPinRows();
    // A refresh rebuilds the rows already chosen, without running the callback again.
    if (!refresh) {
        set.joint->unwrappedAngle = unwrapAngle(set.joint->unwrappedAngle, jointPinAngle(set));
        choice.userRows = runUserCallback(set, choice, dt) & 3u;
        takeStop(*set.joint, choice, 0, 0);
        takeStop(*set.joint, choice, 1, 1);
    }
    if (choice.userRows & 1u) set.linearRowAlongPin(0, choice);
    if (choice.userRows & 2u) set.angularRowAboutPin(1, choice);
}

}  // namespace engine
