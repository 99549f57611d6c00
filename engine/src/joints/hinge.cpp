/*
 * Holds two bodies together at a point with one turn left free, which a user row may act on.
 */
#include "joints/joint_kinds.h"

namespace engine {

void hingeRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt) {
    set.pointRows();
    set.alignPinRows();
    if (!refresh) {
        set.joint->unwrappedAngle = unwrapAngle(set.joint->unwrappedAngle, jointPinAngle(set));
        // Any nonzero result, such as 2, selects row 0.
        choice.userRows = runUserCallback(set, choice, dt) != 0 ? 1u : 0u;
        takeStop(*set.joint, choice, 0, 1);
    }
    if (choice.userRows & 1u) set.angularRowAboutPin(0, choice);
}

}  // namespace engine
