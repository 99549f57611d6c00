#include "joint/joint_table.h"

namespace kwz {

JointRecord jointTable[kJointTableSize];

void resetJoint(JointRecord& record) { record = JointRecord(); }

}  // namespace kwz
