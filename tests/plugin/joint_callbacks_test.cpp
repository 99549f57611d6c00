// The joint callbacks as a program sees them: the motors and limits kept per
// joint drive and stop the bodies, the corkscrew's first motor value and
// distance limits act along its pin and the second value and angle limits
// about it, and the state queries read the result back. g is 20, steps are
// 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene.h"

using namespace kwz_test;

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

class JointCallbacks : public ::testing::Test {
protected:
    void SetUp() override { kwz.call("KWZ_NewtonCreate"); }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    // A unit cube of mass 1 at the origin, joined to the world at its centre
    // with the pin along (px, py, pz).
    int cubeOnPin(const char* creator, float px, float py, float pz) {
        cube = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
        // Kept awake, so that a change made while it rests acts at once.
        kwz.call("KWZ_NewtonBodySetAutoFreeze", cube, 0);
        kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
        kwz.call("KWZ_SetVector", 2, px, py, pz);
        return static_cast<int>(kwz.call(creator, cube, 0));
    }

    void setVelocity(float x, float y, float z) {
        kwz.call("KWZ_SetVector", x, y, z);
        kwz.call("KWZ_NewtonBodySetVelocity", cube);
    }
    void setOmega(float x, float y, float z) {
        kwz.call("KWZ_SetVector", x, y, z);
        kwz.call("KWZ_NewtonBodySetOmega", cube);
    }

    Plugin kwz;
    int cube = 0;
};

}  // namespace

// Mode 2 with acceleration 5: omega = 5 t at every step. The vertical pin
// through the centre leaves gravity no hold on the turn.
TEST_F(JointCallbacks, AHingeMotorAcceleratesAtItsValue) {
    int hinge = cubeOnPin("KWZ_NewtonConstraintCreateHinge", 0, 1, 0);
    kwz.call("KWZ_SetHingeMotorAccel", hinge, 5.0f);
    kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, 2);
    for (int frame = 1; frame <= 60; ++frame) {
        step(kwz, 1);
        const float t = frame * kStep;
        ASSERT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge), 5.0f * t, 0.01f * 5.0f * t + 1e-4f) << frame;
    }
    // Semi-implicit steps put the angle at 5/2 dt^2 n (n + 1).
    EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge), 2.5f * kStep * kStep * 60 * 61, 0.01f * 2.5f);
    EXPECT_TRUE(errorBoxes().empty());
}

// Mode 3: the motor pushes past the upper limit of 10 degrees and the stop
// holds the hinge there; the query answers in radians, the getter in degrees.
TEST_F(JointCallbacks, AHingeMotorIsStoppedAtTheUpperLimit) {
    int hinge = cubeOnPin("KWZ_NewtonConstraintCreateHinge", 0, 1, 0);
    kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, 3);
    kwz.call("KWZ_SetHingeLimits", hinge, -10.0f, 10.0f);
    kwz.call("KWZ_SetHingeMotorAccel", hinge, 5.0f);
    float highest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        step(kwz, 1);
        highest = std::max(highest, kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge));
    }
    EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge), 10.0f * kDegree, 1.0f * kDegree);
    EXPECT_LT(highest, 11.0f * kDegree);
    // At the limit exactly the motor acts for one step before the next stop.
    EXPECT_LE(std::fabs(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge)), 5.0f * kStep * 1.01f);
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMax", hinge), 10.0f * 0.017452778f * 57.29747f);

    // Reversed, the motor runs down to the lower limit.
    kwz.call("KWZ_SetHingeMotorAccel", hinge, -5.0f);
    step(kwz, 120);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge), -10.0f * kDegree, 1.0f * kDegree);
}

// A door pushed open swings freely until its limit stops it.
TEST_F(JointCallbacks, ADoorSwingsAndStopsAtItsLimit) {
    int door = makeBox(kwz, 2, 2, 0.2f, 1, 1, 0, 0);
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 1.0f, 0.0f);
    int hinge = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateHinge", door, 0));
    kwz.call("KWZ_SetHingeLimits", hinge, -45.0f, 45.0f);
    kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, 1);
    // Turning at 3 rad/s about the pin, its centre 1 from it moves at 3.
    kwz.call("KWZ_SetVector", 0.0f, 3.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetOmega", door);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, -3.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", door);
    step(kwz, 5);
    float early = kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge);
    EXPECT_NEAR(std::fabs(early), 3.0f, 0.1f) << "swinging freely inside the limits";
    step(kwz, 115);
    float angle = kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge);
    EXPECT_NEAR(std::fabs(angle), 45.0f * kDegree, 1.0f * kDegree);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge), 0.0f, 0.05f);
    // The hinge carries the door's weight of 20.
    kwz.call("KWZ_NewtonHingeGetJointForce", hinge);
    Vec4 f = readRegister(kwz, 1);
    EXPECT_NEAR(std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z), 20.0f, 0.4f);
}

// A mode other than 1, 2 and 3 leaves a registered callback idle.
TEST_F(JointCallbacks, OtherModesDoNothing) {
    for (int mode : {0, 4, -1}) {
        int hinge = cubeOnPin("KWZ_NewtonConstraintCreateHinge", 0, 1, 0);
        kwz.call("KWZ_SetHingeMotorAccel", hinge, 5.0f);
        kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, mode);
        step(kwz, 30);
        EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge), 0.0f, 1e-4f) << mode;
        // Mode 2 set later takes effect at the next step.
        kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, 2);
        step(kwz, 30);
        EXPECT_NEAR(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge), 2.5f, 0.025f) << mode;
        kwz.call("KWZ_NewtonDestroyBody", cube);
    }
}

// A horizontal slider's motor drives the cube at its acceleration until the
// upper limit holds it within 1 mm; reversed, it runs to the lower limit.
TEST_F(JointCallbacks, ASliderIsDrivenByItsMotorAndHeldByItsLimits) {
    int slider = cubeOnPin("KWZ_NewtonConstraintCreateSlider", 1, 0, 0);
    kwz.call("KWZ_SetSliderLimits", slider, -1.0f, 1.0f);
    kwz.call("KWZ_SetSliderMotorAccel", slider, 4.0f);
    kwz.call("KWZ_NewtonSliderSetUserCallback", slider, 3);
    step(kwz, 30);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonSliderGetJointVeloc", slider), 4.0f * 0.5f, 0.02f);
    // Exactly at the limit nothing is stopped, so the motor acts for a step
    // before the next stop: the slider stays within 4 dt^2 of its limit.
    const float motorStep = 4.0f * kStep * kStep;
    step(kwz, 90);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonSliderGetJointPosit", slider), 1.0f, motorStep + 1e-4f);
    EXPECT_NEAR(bodyPosition(kwz, cube).x, kwz.callF("KWZ_NewtonSliderGetJointPosit", slider), 1e-4f);
    EXPECT_NEAR(bodyPosition(kwz, cube).y, 0.0f, 0.001f);
    EXPECT_LE(std::fabs(kwz.callF("KWZ_NewtonSliderGetJointVeloc", slider)), 4.0f * kStep * 1.01f);
    kwz.call("KWZ_NewtonSliderGetJointForce", slider);
    EXPECT_NEAR(std::fabs(readRegister(kwz, 1).y), 20.0f, 0.4f) << "the slider carries the weight";
    kwz.call("KWZ_SetSliderMotorAccel", slider, -4.0f);
    step(kwz, 120);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonSliderGetJointPosit", slider), -1.0f, motorStep + 1e-4f);
}

// Mode 2 with motor values 2 and 3: the first drives the row along the pin
// (D0), the second the row about it (D1).
TEST_F(JointCallbacks, TheCorkscrewsFirstMotorDrivesAlongThePinAndItsSecondAbout) {
    int corkscrew = cubeOnPin("KWZ_NewtonConstraintCreateCorkscrew", 1, 0, 0);
    kwz.call("KWZ_SetCorkscrewMotors", corkscrew, 2.0f, 3.0f);
    kwz.call("KWZ_NewtonCorkscrewSetUserCallback", corkscrew, 2);
    step(kwz, 60);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointVeloc", corkscrew), 2.0f, 0.02f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointOmega", corkscrew), 3.0f, 0.03f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), kStep * kStep * 60 * 61, 0.02f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointAngle", corkscrew), 1.5f * kStep * kStep * 60 * 61, 0.03f);
    EXPECT_NEAR(bodyPosition(kwz, cube).x, kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), 1e-3f);
}

// Mode 3: the distance limits stop the first motor's row and the angle
// limits the second's.
TEST_F(JointCallbacks, TheCorkscrewsLimitsStopEachRow) {
    int corkscrew = cubeOnPin("KWZ_NewtonConstraintCreateCorkscrew", 1, 0, 0);
    kwz.call("KWZ_SetCorkscrewLimits", corkscrew, -20.0f, 20.0f, -0.5f, 0.5f);
    kwz.call("KWZ_SetCorkscrewMotors", corkscrew, 2.0f, 3.0f);
    kwz.call("KWZ_NewtonCorkscrewSetUserCallback", corkscrew, 3);
    step(kwz, 120);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), 0.5f, 0.001f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointAngle", corkscrew), 20.0f * kDegree, 1.0f * kDegree);
    kwz.call("KWZ_SetCorkscrewMotors", corkscrew, -2.0f, -3.0f);
    step(kwz, 120);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), -0.5f, 0.001f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointAngle", corkscrew), -20.0f * kDegree, 1.0f * kDegree);
}

// Mode 1 inside wide limits writes no row, so the corkscrew runs free and
// its damping slows it; with the limits still 0, mode 1 holds it at 0.
TEST_F(JointCallbacks, ACorkscrewInsideItsLimitsRunsFreeAndUnsetLimitsHoldItAtZero) {
    int corkscrew = cubeOnPin("KWZ_NewtonConstraintCreateCorkscrew", 1, 0, 0);
    kwz.call("KWZ_SetCorkscrewLimits", corkscrew, -90.0f, 90.0f, -5.0f, 5.0f);
    kwz.call("KWZ_NewtonCorkscrewSetUserCallback", corkscrew, 1);
    setVelocity(1.0f, 0.0f, 0.0f);
    setOmega(2.0f, 0.0f, 0.0f);
    step(kwz, 30);
    float veloc = kwz.callF("KWZ_NewtonCorkscrewGetJointVeloc", corkscrew);
    float omega = kwz.callF("KWZ_NewtonCorkscrewGetJointOmega", corkscrew);
    EXPECT_GT(veloc, 0.9f);
    EXPECT_GT(omega, 1.8f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), 0.5f, 0.05f);
    kwz.call("KWZ_NewtonDestroyBody", cube);

    corkscrew = cubeOnPin("KWZ_NewtonConstraintCreateCorkscrew", 1, 0, 0);
    kwz.call("KWZ_NewtonCorkscrewSetUserCallback", corkscrew, 1);
    setVelocity(1.0f, 0.0f, 0.0f);
    setOmega(2.0f, 0.0f, 0.0f);
    step(kwz, 30);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointPosit", corkscrew), 0.0f, 0.01f);
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointAngle", corkscrew), 0.0f, 1.0f * kDegree);
}

// A bob hanging on a ball joint: at rest the joint carries its weight; swung
// sideways at 4 (enough for 37 degrees without a limit), it stays inside its
// 30 degree cone about the downward pin.
TEST_F(JointCallbacks, ABallCarriesItsBobAndItsConeLimitHoldsTheSwing) {
    int bob = makeBox(kwz, 0.5f, 0.5f, 0.5f, 1, 0, -2, 0);
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
    int ball = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateBall", bob, 0));
    step(kwz, 30);
    kwz.call("KWZ_NewtonBallGetJointForce", ball);
    Vec4 f = readRegister(kwz, 1);
    EXPECT_NEAR(std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z), 20.0f, 0.2f);
    kwz.call("KWZ_NewtonBallGetJointOmega", ball);
    Vec4 w = readRegister(kwz, 1);
    EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 0.0f, 1e-3f);

    kwz.call("KWZ_SetVector", 1, 0.0f, -1.0f, 0.0f);
    kwz.call("KWZ_NewtonBallSetConeLimits", ball, 30.0f, 0.0f);
    kwz.call("KWZ_SetVector", 4.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", bob);
    float widest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        step(kwz, 1);
        Vec4 p = bodyPosition(kwz, bob);
        widest = std::max(widest, std::atan2(std::sqrt(p.x * p.x + p.z * p.z), -p.y));
    }
    EXPECT_LT(widest, 31.0f * kDegree);
    EXPECT_GT(widest, 29.0f * kDegree) << "the swing reached the cone";
    // The swing turned the bob about z: the angle is a rotation vector.
    kwz.call("KWZ_NewtonBallGetJointAngle", ball);
    Vec4 a = readRegister(kwz, 1);
    EXPECT_LT(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 31.0f * kDegree);
    EXPECT_TRUE(errorBoxes().empty());
}

// An up-vector joint keeps the cube's y axis on its pin under a side spin;
// a new pin turns the cube to follow it.
TEST_F(JointCallbacks, AnUpVectorKeepsTheBodyOnItsPin) {
    cube = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    kwz.call("KWZ_SetVector", 1, 0.0f, 1.0f, 0.0f);
    int up = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateUpVector", cube));
    setOmega(3.0f, 2.0f, -3.0f);
    float worst = 0;
    for (int frame = 0; frame < 60; ++frame) {
        step(kwz, 1);
        kwz.call("KWZ_NewtonBodyGetMatrix", cube);
        kwz.call("KWZ_GetMatrix");
        worst = std::max(worst, std::acos(std::min(1.0f, readRegister(kwz, 2).y)));
    }
    EXPECT_LT(worst, 1.0f * kDegree) << "the mid row is the body's y axis";
    // A pin tilted 30 degrees about z.
    kwz.call("KWZ_SetVector", 1, -0.5f, 0.8660254f, 0.0f);
    kwz.call("KWZ_NewtonUpVectorSetPin", up);
    step(kwz, 120);
    kwz.call("KWZ_NewtonBodyGetMatrix", cube);
    kwz.call("KWZ_GetMatrix");
    Vec4 axis = readRegister(kwz, 2);
    EXPECT_LT(std::acos(std::min(1.0f, -0.5f * axis.x + 0.8660254f * axis.y)), 1.0f * kDegree) << "turned onto the new pin";
    EXPECT_TRUE(errorBoxes().empty());
}
