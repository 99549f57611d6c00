// The five joint kinds: the rows each adds, from the shared pieces of
// joint_rows.h. refresh rebuilds the rows the choice recorded.
#pragma once

#include "joints/joint_rows.h"

namespace engine {

// Three linear rows at the pivot, the cone and twist limits when set, and
// the friction rows when the joint has friction.
void ballRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt);
// The limit rows alone, as the choice recorded them: the rows a ball
// joint's refresh rebuilds beside its pivot (the friction rows' world axes
// do not turn).
void ballLimitRows(JointRowSet& set, const JointRowChoice& choice);
// The pivot and the pin held (five rows); the user row about the pin.
void hingeRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt);
// Two linear rows across the pin and the rotation held (five rows); the
// user row along the pin.
void sliderRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt);
// Two linear rows across the pin and two angular rows keeping it (four
// rows); user rows along (D0) and about (D1) the pin.
void corkscrewRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt);
// Two angular rows keeping the body's axis along the world pin.
void upVectorRows(JointRowSet& set);

}  // namespace engine
