// The joint table: one JointRecord per joint identifier, with the kind code
// that kind-specific commands check.
#pragma once

#include <cstdint>

#include "newton_api.h"

namespace kwz {

constexpr int kJointTableSize = 4096;

enum JointKind { kBallSocketJoint = 1, kHingeJoint = 2, kSliderJoint = 3, kCorkscrewJoint = 4, kUpVectorJoint = 5 };

// Which work the hinge, slider and corkscrew callbacks do; any other value
// does nothing.
enum JointCallbackMode { kCallbackNone = 0, kCallbackLimits = 1, kCallbackMotor = 2, kCallbackLimitsAndMotor = 3 };

struct JointRecord {
    uint8_t inUse = 0;
    int kind = 0;
    int callbackMode = 0;
    NewtonJoint* joint = nullptr;
    float minLimit = 0;          // hinge, corkscrew: radians; slider: engine units
    float maxLimit = 0;
    float minDistance = 0;       // corkscrew only, engine units
    float maxDistance = 0;
    float motorAccel = 0;        // hinge, slider; the corkscrew's first motor value
    float secondMotorAccel = 0;  // the corkscrew's second motor value
};

extern JointRecord jointTable[kJointTableSize];

void resetJoint(JointRecord& record);

// The entry whose engine joint this is, or null: the user data is trusted
// only when it points at an entry that holds this very joint.
JointRecord* recordOf(const NewtonJoint* joint);

// The engine joint of a defined identifier (after the joint check).
inline NewtonJoint* engineJoint(int id) { return jointTable[id].joint; }

// The joint check and then, only when it passed, the kind check: one error
// box at most.
bool checkJointOfKind(int joint, bool (*checkKind)(int));

// The float result of a getter whose checks failed: all bits set for an
// undefined joint, 0.0 for a joint of another kind.
unsigned long failedJointValue(int joint);

}  // namespace kwz
