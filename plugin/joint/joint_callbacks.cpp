// The hinge, slider and corkscrew callbacks, which drive a joint's free row
// with its motor or stop it at its limits, the commands that register them,
// and the ball-socket's cone limits, which go straight to the engine.
//
// The callbacks read the joint's entry anew at every call, so a limit, motor
// or mode set between steps takes effect at the next one. All tests are
// strict: a joint exactly at a limit, or at a NaN angle, is not stopped.
#include "frame/frame.h"
#include "joint/joint_table.h"
#include "math/registers.h"
#include "resources/commands.h"

namespace kwz {
namespace {

// Cone and twist angles, degrees to radians: not the limit setters' factor.
constexpr float kConeDegToRad = 0.017450001f;

bool drivesMotor(int mode) { return mode == kCallbackMotor || mode == kCallbackLimitsAndMotor; }
bool holdsLimits(int mode) { return mode == kCallbackLimits || mode == kCallbackLimitsAndMotor; }

using JointPosition = float (*)(const NewtonJoint*);
using StopAcceleration = float (*)(const NewtonJoint*, const NewtonHingeSliderUpdateDesc*, float);

// The one free row of a hinge or slider: the motor first; a position
// beyond a limit replaces it with the stop acceleration toward that limit.
unsigned driveFreeRow(const NewtonJoint* joint, NewtonHingeSliderUpdateDesc* desc, JointPosition position,
                      StopAcceleration stop) {
    const JointRecord* record = recordOf(joint);
    if (record == nullptr) return 0;
    unsigned result = 0;
    if (drivesMotor(record->callbackMode)) {
        desc->accel = record->motorAccel;
        result = 1;
    }
    if (holdsLimits(record->callbackMode)) {
        float now = position(joint);
        if (now > record->maxLimit) {
            desc->accel = stop(joint, desc, record->maxLimit);
            result = 1;
        } else if (now < record->minLimit) {
            desc->accel = stop(joint, desc, record->minLimit);
            result = 1;
        }
    }
    return result;
}

unsigned hingeCallback(const NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc) {
    return driveFreeRow(hinge, desc, NewtonHingeGetJointAngle, NewtonHingeCalculateStopAlpha);
}

unsigned sliderCallback(const NewtonJoint* slider, NewtonHingeSliderUpdateDesc* desc) {
    return driveFreeRow(slider, desc, NewtonSliderGetJointPosit, NewtonSliderCalculateStopAccel);
}

// The corkscrew's two rows: D0 (desc[0]) along the pin, driven by the first
// motor value and held by the distance limits; D1 (desc[1]) about the pin,
// driven by the second motor value and held by the angle limits. Bit 1 of
// the result turns D0 on, bit 2 D1. Both stop helpers take D0's address.
unsigned corkscrewCallback(const NewtonJoint* corkscrew, NewtonHingeSliderUpdateDesc* desc) {
    const JointRecord* record = recordOf(corkscrew);
    if (record == nullptr) return 0;
    NewtonHingeSliderUpdateDesc& along = desc[0];
    NewtonHingeSliderUpdateDesc& about = desc[1];
    unsigned result = 0;
    if (drivesMotor(record->callbackMode)) {
        about.accel = record->secondMotorAccel;
        result |= 2;
        along.accel = record->motorAccel;
        result |= 1;
    }
    if (holdsLimits(record->callbackMode)) {
        float angle = NewtonCorkscrewGetJointAngle(corkscrew);
        if (angle > record->maxLimit) {
            about.accel = NewtonCorkscrewCalculateStopAlpha(corkscrew, desc, record->maxLimit);
            result |= 2;
        } else if (angle < record->minLimit) {
            about.accel = NewtonCorkscrewCalculateStopAlpha(corkscrew, desc, record->minLimit);
            result |= 2;
        }
        float posit = NewtonCorkscrewGetJointPosit(corkscrew);
        if (posit > record->maxDistance) {
            along.accel = NewtonCorkscrewCalculateStopAccel(corkscrew, desc, record->maxDistance);
            result |= 1;
        } else if (posit < record->minDistance) {
            along.accel = NewtonCorkscrewCalculateStopAccel(corkscrew, desc, record->minDistance);
            result |= 1;
        }
    }
    return result;
}

}  // namespace
}  // namespace kwz

using namespace kwz;

// Each registers its callback whatever the mode: mode 0 keeps it registered
// and idle.
void KWZ_NewtonHingeSetUserCallback(int joint, int mode) {
    if (!checkJointOfKind(joint, checkHinge)) return;
    NewtonHingeSetUserCallback(engineJoint(joint), hingeCallback);
    jointTable[joint].callbackMode = mode;
}

void KWZ_NewtonSliderSetUserCallback(int joint, int mode) {
    if (!checkJointOfKind(joint, checkSlider)) return;
    NewtonSliderSetUserCallback(engineJoint(joint), sliderCallback);
    jointTable[joint].callbackMode = mode;
}

void KWZ_NewtonCorkscrewSetUserCallback(int joint, int mode) {
    if (!checkJointOfKind(joint, checkCorkscrew)) return;
    jointTable[joint].callbackMode = mode;
    NewtonCorkscrewSetUserCallback(engineJoint(joint), corkscrewCallback);
}

// The pin of the cone comes from vector register 1; nothing is stored.
void KWZ_NewtonBallSetConeLimits(int joint, float coneAngle, float twistAngle) {
    if (!checkJointOfKind(joint, checkBallSocket)) return;
    NewtonBallSetConeLimits(engineJoint(joint), &vectorRegister(1).x, coneAngle * kConeDegToRad,
                            twistAngle * kConeDegToRad);
}
