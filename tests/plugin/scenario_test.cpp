// End-to-end scenes: bodies, the engine and the host's objects together.
#include <gtest/gtest.h>

#include <cmath>

#include "scene.h"

using namespace kwz_test;

// The static box is 1 high and centred at y = -0.5, so its top is at y = 0 and the unit box must
// settle with its centre at 0.5. The 240 steps of 1/60 s give it four seconds to fall and go to
// sleep.
TEST(Scenario, ABoxComesToRestOnAStaticBoxAndItsObjectStandsThere) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    makeBox(kwz, 4, 1, 4, 0, 0, -0.5f, 0);
    int box = makeBox(kwz, 1, 1, 1, 1, 0.3f, 2.0f, -0.2f, 8);
    // makeBox leaves the box unrotated. The matrix holds position as well as rotation, so the 30
    // degree turn has to repeat the start position.
    kwz.call("KWZ_BuildMatrix", 0.0f, 30.0f, 0.0f, 0.3f, 2.0f, -0.2f);
    kwz.call("KWZ_NewtonBodySetMatrix", box);
    kwz.call("KWZ_NewtonBodySetAutoactiveCallback", box);
    step(kwz, 240);

    Vec4 p = bodyPosition(kwz, box);
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_NEAR(p.y, 0.5f, 0.01f);
    EXPECT_NEAR(p.z, -0.2f, 0.01f);
    EXPECT_EQ(kwz.call("KWZ_BodyActive", box), 0u);  // asleep

    float position[3], angles[3];
    hostObjectPosition(8, position);
    hostObjectAngles(8, angles);
    // Compared bit for bit: the object must get the very floats the body reports, not merely close
    // ones.
    EXPECT_EQ(bitsOf(position[0]), bitsOf(p.x));
    EXPECT_EQ(bitsOf(position[1]), bitsOf(p.y));
    EXPECT_EQ(bitsOf(position[2]), bitsOf(p.z));
    kwz.call("KWZ_BodyGetRotation", box);
    Vec4 r = readRegister(kwz, 1);
    EXPECT_EQ(bitsOf(angles[0]), bitsOf(r.x));
    EXPECT_EQ(bitsOf(angles[1]), bitsOf(r.y));
    EXPECT_NEAR(r.y, 30.0f, 0.5f);
    EXPECT_NEAR(r.x, 0.0f, 0.5f);
    kwz.call("KWZ_NewtonDestroy");
}

TEST(Scenario, TheTransformCallbackRotatesBeforeItPositionsEvenWithoutAnObject) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 5, 0);
    kwz.call("KWZ_NewtonBodySetTransformCallback", box);
    // Drops the calls logged during setup, so indices 0 and 1 below belong to the single step.
    hostClearCalls();
    step(kwz, 1);
    ASSERT_EQ(hostCallCount(), 2);
    EXPECT_STREQ(hostCallName(0), "?Rotate@@YAXHMMM@Z");
    EXPECT_STREQ(hostCallName(1), "?Position@@YAXHMMM@Z");
    kwz.call("KWZ_NewtonDestroy");
}

TEST(Scenario, RotationQueriesAreInDegreesScaledByTheSlightlyLargeFactor) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int box = makeBox(kwz, 1, 1, 1, 0, 1, 2, 3);
    kwz.call("KWZ_BodyGetRotation", box);
    Vec4 r = readRegister(kwz, 1);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    Vec4 p = bodyPosition(kwz, box);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(p.w, 1.0f);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 1.57079633f, 0.0f);
    kwz.call("KWZ_NewtonSetEulerAngle");
    kwz.call("KWZ_NewtonBodySetMatrix", box);
    kwz.call("KWZ_BodyGetRotation", box);
    float z = readRegister(kwz, 1).z;
    // Floats near 90 are about 7.6e-6 apart, so an exact 90 fails here, while the upper bound
    // leaves room for about a dozen float steps.
    EXPECT_GT(z, 90.0f);
    EXPECT_LT(z, 90.0001f);
    kwz.call("KWZ_NewtonDestroy");
}
