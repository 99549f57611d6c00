/*
 * Holds the joint entries and finds them from either side: by identifier for commands, and by the
 * engine joint's user data for callbacks.
 */
#include "joint/joint_table.h"

#include "frame/frame.h"

namespace kwz {

JointRecord jointTable[kJointTableSize];

void resetJoint(JointRecord& record) { record = JointRecord(); }

JointRecord* recordOf(const NewtonJoint* joint) {
    if (joint == nullptr) return nullptr;
    uintptr_t userData = reinterpret_cast<uintptr_t>(NewtonJointGetUserData(joint));
    uintptr_t first = reinterpret_cast<uintptr_t>(&jointTable[0]);
    uintptr_t offset = userData - first;
    // An address below the table would make the unsigned offset wrap, and a remainder means a
    // pointer into the middle of an entry.
    if (userData < first || offset >= sizeof jointTable || offset % sizeof(JointRecord) != 0) return nullptr;
    JointRecord& entry = jointTable[offset / sizeof(JointRecord)];
    return entry.inUse == 1 && entry.joint == joint ? &entry : nullptr;
}

bool checkJointOfKind(int joint, bool (*checkKind)(int)) { return checkJoint(joint) && checkKind(joint); }

unsigned long failedJointValue(int joint) {
    // The range tests come first so that a bad identifier never indexes the table.
    bool defined = joint >= 0 && joint < kJointTableSize && jointTable[joint].inUse == 1;
    return defined ? floatResult(0.0f) : kFailedFloat;
}

}  // namespace kwz
