// Joint state as the engine reports it, unconverted (angles in radians):
// scalars as the command's float result, vectors in vector register 1; and
// the up-vector's pin, read and set through a register. A failed check
// reaches no engine function and writes no register.
#include "frame/frame.h"
#include "joint/joint_table.h"
#include "math/registers.h"
#include "resources/commands.h"

namespace kwz {
namespace {

using JointScalar = float (*)(const NewtonJoint*);
using JointVector = void (*)(const NewtonJoint*, float*);

// The shared path of the scalar getters: checkKind names the joint kind a command accepts, and
// query is called only once the joint and its kind have passed.
unsigned long scalarQuery(int joint, bool (*checkKind)(int), JointScalar query) {
    // The result tells the two failures apart: an identifier not in use gives all bits set, while
    // a slider passed to a hinge getter gives 0.0, which looks like a real reading.
    if (!checkJointOfKind(joint, checkKind)) return failedJointValue(joint);
    return floatResult(query(engineJoint(joint)));
}

// The engine writes straight into register 1. After a failed check the register keeps its old
// value, and no result tells the caller so.
void vectorQuery(int joint, bool (*checkKind)(int), JointVector query) {
    if (!checkJointOfKind(joint, checkKind)) return;
    query(engineJoint(joint), &vectorRegister(1).x);
}

void setPin(int joint, int index) {
    if (!checkJointOfKind(joint, checkUpVector)) return;
    // This test must come before the access below, because vectorRegister does not check its
    // number: 0 would address element -1 and 5 the element past the end.
    if (!isVectorRegister(index)) return;
    NewtonUpVectorSetPin(engineJoint(joint), &vectorRegister(index).x);
}

}  // namespace
}  // namespace kwz

using namespace kwz;

// Radians here, but KWZ_GetHingeMin and KWZ_GetHingeMax give degrees, so convert before comparing
// them.
unsigned long KWZ_NewtonHingeGetJointAngle(int joint) {
    return scalarQuery(joint, checkHinge, NewtonHingeGetJointAngle);
}
unsigned long KWZ_NewtonHingeGetJointOmega(int joint) {
    return scalarQuery(joint, checkHinge, NewtonHingeGetJointOmega);
}
unsigned long KWZ_NewtonSliderGetJointPosit(int joint) {
    return scalarQuery(joint, checkSlider, NewtonSliderGetJointPosit);
}
unsigned long KWZ_NewtonSliderGetJointVeloc(int joint) {
    return scalarQuery(joint, checkSlider, NewtonSliderGetJointVeloc);
}
unsigned long KWZ_NewtonCorkscrewGetJointPosit(int joint) {
    return scalarQuery(joint, checkCorkscrew, NewtonCorkscrewGetJointPosit);
}
unsigned long KWZ_NewtonCorkscrewGetJointVeloc(int joint) {
    return scalarQuery(joint, checkCorkscrew, NewtonCorkscrewGetJointVeloc);
}
unsigned long KWZ_NewtonCorkscrewGetJointAngle(int joint) {
    return scalarQuery(joint, checkCorkscrew, NewtonCorkscrewGetJointAngle);
}
unsigned long KWZ_NewtonCorkscrewGetJointOmega(int joint) {
    return scalarQuery(joint, checkCorkscrew, NewtonCorkscrewGetJointOmega);
}

// This overwrites register 1, which also holds the pivot for creating a joint, so set the pivot
// again afterwards.
void KWZ_NewtonBallGetJointAngle(int joint) { vectorQuery(joint, checkBallSocket, NewtonBallGetJointAngle); }
void KWZ_NewtonBallGetJointOmega(int joint) { vectorQuery(joint, checkBallSocket, NewtonBallGetJointOmega); }
void KWZ_NewtonBallGetJointForce(int joint) { vectorQuery(joint, checkBallSocket, NewtonBallGetJointForce); }
void KWZ_NewtonHingeGetJointForce(int joint) { vectorQuery(joint, checkHinge, NewtonHingeGetJointForce); }
void KWZ_NewtonSliderGetJointForce(int joint) { vectorQuery(joint, checkSlider, NewtonSliderGetJointForce); }
void KWZ_NewtonCorkscrewGetJointForce(int joint) {
    vectorQuery(joint, checkCorkscrew, NewtonCorkscrewGetJointForce);
}
// The pin lands in the register that the one-argument setter reads, so it can be read, changed and
// set back without a copy.
void KWZ_NewtonUpVectorGetPin(int joint) { vectorQuery(joint, checkUpVector, NewtonUpVectorGetPin); }

void KWZ_NewtonUpVectorSetPin(int joint) { setPin(joint, 1); }
// A register number outside 1..4 sets nothing.
void KWZ_NewtonUpVectorSetPin(int joint, int index) { setPin(joint, index); }
