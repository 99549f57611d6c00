// The force callback's modes, the per-unit-mass rule, and buoyancy in the
// standard and in a body's own liquid.
#include <gtest/gtest.h>

#include "scene.h"

using namespace kwz_test;

namespace {

struct ForceCase {
    const char* what;
    int mode;             // -100: the one-argument callback form after mode 3
    Vec4 standardGravity; // w = -1: leave the start-up standard gravity
    Vec4 gravity, torque;
    float mass;
    float accelerationY, angularAccelerationY;
};

// A free unit cube without damping, so one step of dt changes its velocity
// by exactly (force / mass) dt and its spin by (torque / I) dt.
void runCase(const ForceCase& c) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    if (c.standardGravity.w != -1.0f) {
        kwz.call("KWZ_SetVector", c.standardGravity.x, c.standardGravity.y, c.standardGravity.z, c.standardGravity.w);
        kwz.call("KWZ_SetStandardGravity");
    }
    int box = makeBox(kwz, 1, 1, 1, c.mass, 0, 0, 0);
    kwz.call("KWZ_NewtonBodySetLinearDamping", box, 0.0f);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetAngularDamping", box);
    kwz.call("KWZ_SetVector", c.gravity.x, c.gravity.y, c.gravity.z, c.gravity.w);
    kwz.call("KWZ_BodySetGravity", box);
    kwz.call("KWZ_SetVector", c.torque.x, c.torque.y, c.torque.z, c.torque.w);
    kwz.call("KWZ_BodySetTorque", box);
    if (c.mode == -100) {
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", box, 3);
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", box);
    } else {
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", box, c.mode);
    }
    step(kwz, 1);
    EXPECT_NEAR(bodyVelocity(kwz, box).y, c.accelerationY * kStep, 1e-5f) << c.what;
    kwz.call("KWZ_NewtonBodyGetOmega", box);
    EXPECT_NEAR(readRegister(kwz, 1).y, c.angularAccelerationY * kStep, 1e-4f) << c.what;
    kwz.call("KWZ_NewtonDestroy");
}

}  // namespace

TEST(Forces, ModesAndThePerUnitMassRule) {
    const Vec4 none{0, 0, 0, -1};
    const ForceCase cases[] = {
        {"standard gravity times mass", 0, none, {0, 0, 0, 1}, {0, 0, 0, 1}, 2, -20, 0},
        {"standard gravity ignores its w", 0, {0, -20, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, 2, -20, 0},
        {"own gravity, w 0: a force", 1, none, {0, -20, 0, 0}, {0, 0, 0, 1}, 2, -10, 0},
        {"own gravity, w 1: per unit mass", 1, none, {0, -20, 0, 1}, {0, 0, 0, 1}, 2, -20, 0},
        {"own gravity, w just below 1", 1, none, {0, -20, 0, 0.99999994f}, {0, 0, 0, 1}, 2, -10, 0},
        // I = m / 6 for a unit cube: torque 5 on mass 3 spins at 5 / 0.5.
        {"gravity and torque", 3, none, {0, -10, 0, 1}, {0, 5, 0, 0}, 3, -10, 10},
        // The mass multiplies a per-unit-mass torque: 5 * 2 / (1 / 3).
        {"torque only, no gravity at all", 2, none, {0, -10, 0, 1}, {0, 5, 0, 1}, 2, 0, 30},
        {"mode 4 is mode 0", 4, none, {0, -5, 0, 1}, {0, 5, 0, 1}, 2, -20, 0},
        {"mode -1 is mode 0", -1, none, {0, -5, 0, 1}, {0, 5, 0, 1}, 2, -20, 0},
        {"one-argument form resets mode 3", -100, none, {0, -5, 0, 1}, {0, 5, 0, 1}, 2, -20, 0},
    };
    for (const ForceCase& c : cases) runCase(c);
}

TEST(Forces, StandardValuesRoundTripThroughTheRegisters) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 9.0f, 9.0f, 9.0f, 5.0f);
    kwz.call("KWZ_GetStandardLiquid");
    Vec4 values = readRegister(kwz, 1), gravity = readRegister(kwz, 2);
    EXPECT_EQ(values.x, 10.0f);
    EXPECT_EQ(values.y, 0.5f);
    EXPECT_EQ(values.z, 0.5f);
    EXPECT_EQ(values.w, 5.0f);
    EXPECT_EQ(gravity.y, -20.0f);
    EXPECT_EQ(gravity.w, 1.0f);
    kwz.call("KWZ_GetStandardGravity");
    EXPECT_EQ(readRegister(kwz, 1).y, -20.0f);
    kwz.call("KWZ_SetVector", 0.0f, -9.8f, 0.0f, 0.0f);
    kwz.call("KWZ_SetStandardLiquid", 1.0f, 2.0f, 3.0f);
    kwz.call("KWZ_GetStandardLiquid");
    EXPECT_EQ(readRegister(kwz, 1).z, 3.0f);
    EXPECT_EQ(readRegister(kwz, 2).y, -9.8f);
}

namespace {

// A unit cube of mass 1 let go with its bottom on the surface y = 0 of a
// liquid. The standard liquid's viscosity damps it only slowly, so it bobs
// about its floating height: the mean height over ten seconds (many
// periods) is that height.
float floatingHeight(int buoyancy, float ownDensity) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.5f, 0);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", box, 0);
    kwz.call("KWZ_BodySetBuoyancy", box, buoyancy);
    kwz.call("KWZ_SetVector", 0.0f, 1.0f, 0.0f, 0.0f);
    kwz.call("KWZ_BodySetBuoyancyPlane", box);
    kwz.call("KWZ_SetVector", 0.0f, -20.0f, 0.0f, 1.0f);
    kwz.call("KWZ_BodySetLiquid", box, ownDensity, 0.5f, 0.5f);
    double sum = 0.0;
    for (int frame = 0; frame < 600; ++frame) {
        step(kwz, 1);
        sum += bodyPosition(kwz, box).y;
    }
    kwz.call("KWZ_NewtonDestroy");
    return static_cast<float>(sum / 600.0);
}

}  // namespace

// At rest the displaced volume is m / density: a unit cube's bottom sits that
// far below the surface, its centre 0.5 above its bottom.
TEST(Buoyancy, FloatsAtTheDepthItsLiquidGives) {
    EXPECT_NEAR(floatingHeight(1, 0.0f), 0.5f - 1.0f / 10.0f, 0.01f);
    EXPECT_NEAR(floatingHeight(5, 20.0f), 0.5f - 1.0f / 20.0f, 0.01f);
    EXPECT_LT(floatingHeight(-3, 20.0f), -20.0f);
}

TEST(Buoyancy, UnsetPlaneAddsNothing) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    kwz.call("KWZ_NewtonBodySetLinearDamping", box, 0.0f);
    kwz.call("KWZ_BodySetBuoyancy", box, 1);
    step(kwz, 1);
    EXPECT_NEAR(bodyVelocity(kwz, box).y, -20.0f * kStep, 1e-5f);
    kwz.call("KWZ_NewtonDestroy");
}
