// The joint table: one JointRecord per joint identifier, with the kind code
// that kind-specific commands check.
#pragma once

#include <cstdint>

namespace kwz {

constexpr int kJointTableSize = 4096;

enum JointKind { kBallSocketJoint = 1, kHingeJoint = 2, kSliderJoint = 3, kCorkscrewJoint = 4, kUpVectorJoint = 5 };

struct JointRecord {
    uint8_t inUse = 0;
    int kind = 0;
    int callbackMode = 0;
    void* joint = nullptr;
    float minLimit = 0;
    float maxLimit = 0;
    float minDistance = 0;
    float maxDistance = 0;
    float motorAccel = 0;
    float secondMotorAccel = 0;
};

extern JointRecord jointTable[kJointTableSize];

void resetJoint(JointRecord& record);

}  // namespace kwz
