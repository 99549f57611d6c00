#include "joints/joint_kinds.h"

namespace engine {

// The parent is the world: its pin is the world pin itself.
void upVectorRows(JointRowSet& set) { set.alignPinRows(); }

}  // namespace engine
