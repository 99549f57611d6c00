/*
 * Adds the slider's five held rows, then a driven row when the callback returns nonzero.
 */
#include "joints/joint_kinds.h"

namespace engine {

void sliderRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt) {
    set.pointRowsAcrossPin();
    set.lockRotationRows();
    // A refresh repeats the recorded choice without calling back.
    if (!refresh) {
        choice.userRows = runUserCallback(set, choice, dt) != 0 ? 1u : 0u;
        takeStop(*set.joint, choice, 0, 0);
    }
    if (choice.userRows & 1u) set.linearRowAlongPin(0, choice);
}

}  // namespace engine
