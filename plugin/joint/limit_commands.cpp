// The limits and motor values of hinges, sliders and corkscrews, kept in the
// joint's entry for its callback. Angles cross the command boundary in
// degrees and are kept in radians; positions and accelerations are kept as
// given. No value is range-tested: a minimum above its maximum, a negative
// acceleration or any mode is stored unchanged.
#include "frame/frame.h"
#include "joint/joint_table.h"
#include "resources/commands.h"

namespace kwz {
namespace {

// Limit angles, degrees to radians and back; each product is rounded to
// single precision. A setting of 90 degrees reads back as exactly 90.
constexpr float kLimitDegToRad = 0.017452778f;
constexpr float kLimitRadToDeg = 57.29747f;

unsigned long limitDegrees(float radians) { return floatResult(radians * kLimitRadToDeg); }

}  // namespace
}  // namespace kwz

using namespace kwz;

void KWZ_SetHingeLimits(int joint, float minimum, float maximum) {
    if (!checkJointOfKind(joint, checkHinge)) return;
    jointTable[joint].minLimit = minimum * kLimitDegToRad;
    jointTable[joint].maxLimit = maximum * kLimitDegToRad;
}

void KWZ_SetHingeMotorAccel(int joint, float acceleration) {
    if (!checkJointOfKind(joint, checkHinge)) return;
    jointTable[joint].motorAccel = acceleration;
}

unsigned long KWZ_GetHingeMax(int joint) {
    if (!checkJointOfKind(joint, checkHinge)) return failedJointValue(joint);
    return limitDegrees(jointTable[joint].maxLimit);
}

unsigned long KWZ_GetHingeMin(int joint) {
    if (!checkJointOfKind(joint, checkHinge)) return failedJointValue(joint);
    return limitDegrees(jointTable[joint].minLimit);
}

unsigned long KWZ_GetHingeMotorAcceleration(int joint) {
    if (!checkJointOfKind(joint, checkHinge)) return failedJointValue(joint);
    return floatResult(jointTable[joint].motorAccel);
}

void KWZ_SetSliderLimits(int joint, float minimum, float maximum) {
    if (!checkJointOfKind(joint, checkSlider)) return;
    jointTable[joint].minLimit = minimum;
    jointTable[joint].maxLimit = maximum;
}

void KWZ_SetSliderMotorAccel(int joint, float acceleration) {
    if (!checkJointOfKind(joint, checkSlider)) return;
    jointTable[joint].motorAccel = acceleration;
}

unsigned long KWZ_GetSliderMax(int joint) {
    if (!checkJointOfKind(joint, checkSlider)) return failedJointValue(joint);
    return floatResult(jointTable[joint].maxLimit);
}

unsigned long KWZ_GetSliderMin(int joint) {
    if (!checkJointOfKind(joint, checkSlider)) return failedJointValue(joint);
    return floatResult(jointTable[joint].minLimit);
}

unsigned long KWZ_GetSliderMotorAcceleration(int joint) {
    if (!checkJointOfKind(joint, checkSlider)) return failedJointValue(joint);
    return floatResult(jointTable[joint].motorAccel);
}

void KWZ_SetCorkscrewLimits(int joint, float minimumAngle, float maximumAngle, float minimumDistance,
                            float maximumDistance) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return;
    JointRecord& record = jointTable[joint];
    record.minLimit = minimumAngle * kLimitDegToRad;
    record.maxLimit = maximumAngle * kLimitDegToRad;
    record.minDistance = minimumDistance;
    record.maxDistance = maximumDistance;
}

// The first value drives the row along the pin, the second the row about it.
void KWZ_SetCorkscrewMotors(int joint, float first, float second) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return;
    jointTable[joint].motorAccel = first;
    jointTable[joint].secondMotorAccel = second;
}

unsigned long KWZ_GetCorkscrewMaxAngle(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return limitDegrees(jointTable[joint].maxLimit);
}

unsigned long KWZ_GetCorkscrewMinAngle(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return limitDegrees(jointTable[joint].minLimit);
}

unsigned long KWZ_GetCorkscrewMaxDist(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return floatResult(jointTable[joint].maxDistance);
}

unsigned long KWZ_GetCorkscrewMinDist(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return floatResult(jointTable[joint].minDistance);
}

// The first motor value, whatever the name says.
unsigned long KWZ_GetCorkscrewAngleMotor(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return floatResult(jointTable[joint].motorAccel);
}

// The second motor value.
unsigned long KWZ_GetCorkscrewDistMotor(int joint) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return failedJointValue(joint);
    return floatResult(jointTable[joint].secondMotorAccel);
}
