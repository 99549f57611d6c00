// Body properties through the registers: mass, matrices, collision lookup,
// freezing, velocities, rays, impulses and friction.
#include <gtest/gtest.h>

#include <cmath>

#include "scene.h"

using namespace kwz_test;

namespace {

// Sets a body property, overwrites register 1, and reads the property back, so that the value
// found must come from the body and not from the register. The fixture gives each test its own
// world, and bodies are made as the test needs them. Properties with several components travel
// through vector register 1 and whole poses through the matrix register, so the order of the
// register writes and the commands matters. The last tests go beyond storage and check geometry
// and motion.
class Properties : public ::testing::Test {
protected:
    void SetUp() override { kwz.call("KWZ_NewtonCreate"); }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }
    Plugin kwz;
};

}  // namespace

TEST_F(Properties, MassAndInertiaRoundTripAndLeaveW) {
    int body = makeBox(kwz, 1, 2, 3, 0, 0, 0, 0);
    // Leaves the inertia of a solid box in register 1, where the next command picks it up. With
    // mass 12 the factor 12/12 is 1, so the sides 1, 2, 3 give 4+9=13, 1+9=10 and 1+4=5.
    kwz.call("KWZ_CalculateMIBoxSolid", 12.0f, 1.0f, 2.0f, 3.0f);
    kwz.call("KWZ_NewtonBodySetMassMatrix", body, 12.0f);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 6.0f);
    EXPECT_EQ(kwz.callF("KWZ_NewtonBodyGetMassMatrix", body), 12.0f);
    Vec4 inertia = readRegister(kwz, 1);
    EXPECT_EQ(inertia.x, 13.0f);
    EXPECT_EQ(inertia.y, 10.0f);
    EXPECT_EQ(inertia.z, 5.0f);
    EXPECT_EQ(inertia.w, 6.0f);
    EXPECT_FLOAT_EQ(kwz.callF("KWZ_NewtonBodyGetInvMass", body), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(readRegister(kwz, 1).z, 1.0f / 5.0f);
    // This form takes mass and inertia as arguments instead of reading register 1, so the y
    // inertia becomes 4.
    kwz.call("KWZ_NewtonBodySetMassMatrix", body, 2.0f, 3.0f, 4.0f, 5.0f);
    EXPECT_EQ(kwz.callF("KWZ_NewtonBodyGetMassMatrix", body), 2.0f);
    EXPECT_EQ(readRegister(kwz, 1).y, 4.0f);
}

TEST_F(Properties, MatrixCopiesPutOneBodyWhereAnotherIs) {
    int a = makeBox(kwz, 1, 1, 1, 0, 0, 0, 0), b = makeBox(kwz, 1, 1, 1, 0, 0, 0, 0);
    kwz.call("KWZ_BuildMatrix", 10.0f, 20.0f, 30.0f, 4.0f, 5.0f, 6.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", a);
    // Wipes the matrix register, so what body b receives must have been read from body a.
    kwz.call("KWZ_SetMatrixZeroMatrix");
    kwz.call("KWZ_NewtonBodyGetMatrix", a);
    kwz.call("KWZ_NewtonBodySetMatrix", b);
    kwz.call("KWZ_BodyGetRotation", a);
    Vec4 ra = readRegister(kwz, 1);
    kwz.call("KWZ_BodyGetRotation", b);
    Vec4 rb = readRegister(kwz, 1);
    // Both bodies hold the same matrix, so the angles derived from it agree to the last bit. The
    // 20 degrees below went through a conversion and need a tolerance.
    EXPECT_EQ(bitsOf(ra.x), bitsOf(rb.x));
    EXPECT_EQ(bitsOf(ra.z), bitsOf(rb.z));
    EXPECT_NEAR(rb.y, 20.0f, 1e-3f);
    EXPECT_EQ(bodyPosition(kwz, b).y, 5.0f);
}

TEST_F(Properties, CollisionLookupFollowsTheTable) {
    // Three spheres take identifiers 1 to 3, so the box gets 4 and cannot be mistaken for the
    // first entry.
    for (int i = 0; i < 3; ++i) kwz.call("KWZ_NewtonCreateSphere", 1.0f);
    int four = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(four, 4);
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", four));
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetCollision", body), 4u);
    kwz.call("KWZ_NewtonBodySetCollision", body, 2);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetCollision", body), 2u);
    kwz.call("KWZ_NewtonBodySetCollision", body, 4);
    kwz.call("KWZ_NewtonReleaseCollision", 4);
    // The body still has its shape, but the table no longer has an entry for it, and the lookup
    // answers 4096. An undefined body gives -1 instead.
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetCollision", body), 4096u);
    kwz.call("KWZ_NewtonBodySetCollision", body, 4);
    // Body 77 and collision 4 are both undefined and only the body is reported, so the body is
    // checked first.
    kwz.call("KWZ_NewtonBodySetCollision", 77, 4);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Collision Data 4 is not defined!", "Rigid Body 77 is not defined!"}));
}

TEST_F(Properties, FreezeThresholdTravelsInXAndZ) {
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    kwz.call("KWZ_SetVector", 0.1f, 99.0f, 0.2f, 99.0f);
    kwz.call("KWZ_NewtonBodySetFreezeTreshold", body, 5);
    // Different values in all four components show which ones the getter writes: x and z change,
    // while y and w keep 2 and 4.
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
    kwz.call("KWZ_NewtonBodyGetFreezeTreshold", body);
    Vec4 r = readRegister(kwz, 1);
    EXPECT_EQ(r.x, 0.1f);
    EXPECT_EQ(r.y, 2.0f);
    EXPECT_EQ(r.z, 0.2f);
    EXPECT_EQ(r.w, 4.0f);
}

TEST_F(Properties, FlagsAndDampingRoundTrip) {
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetAutoFreeze", body), 1u);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", body, 0);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetAutoFreeze", body), 0u);
    kwz.call("KWZ_NewtonBodySetJointRecursiveCollision", body, 1);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetJointRecursiveCollision", body), 1u);
    kwz.call("KWZ_NewtonBodySetLinearDamping", body, 0.25f);
    EXPECT_EQ(kwz.callF("KWZ_NewtonBodyGetLinearDamping", body), 0.25f);
    kwz.call("KWZ_SetVector", 0.1f, 0.2f, 0.3f, 8.0f);
    kwz.call("KWZ_NewtonBodySetAngularDamping", body);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 8.0f);
    kwz.call("KWZ_NewtonBodyGetAngularDamping", body);
    EXPECT_EQ(readRegister(kwz, 1).y, 0.2f);
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f);
    kwz.call("KWZ_NewtonBodySetOmega", body);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodyGetOmega", body);
    EXPECT_EQ(readRegister(kwz, 1).z, 3.0f);
    // No body 55 exists, and these integer getters answer -1, which cannot be confused with a flag
    // of 0 or 1.
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonBodyGetAutoFreeze", 55)), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonBodyGetJointRecursiveCollision", 55)), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonBodyGetCollision", 55)), -1);
}

TEST_F(Properties, RayHitsTheNearFaceAndMissesAboveOne) {
    int body = makeBox(kwz, 2, 2, 2, 0, 0, 0, 0);
    kwz.call("KWZ_SetVector", 1, -5.0f, 0.5f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 5.0f, 0.5f, 0.0f);
    // The result is the fraction of the ray up to the hit. From x = -5 to 5 the ray is 10 long and
    // meets the face at x = -1 after 4, which gives 0.4.
    EXPECT_NEAR(kwz.callF("KWZ_NewtonBodyRayIntersect", body), 0.4f, 1e-5f);
    Vec4 normal = readRegister(kwz, 3);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 0.0f, 1e-5f);
    kwz.call("KWZ_SetVector", 1, -5.0f, 3.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 5.0f, 3.0f, 0.0f);
    // At y = 3 the ray passes over the box, whose top is at y = 1; a result above 1 means no hit.
    EXPECT_GT(kwz.callF("KWZ_NewtonBodyRayIntersect", body), 1.0f);
}

TEST_F(Properties, ImpulseGivesThePointItsWantedVelocity) {
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 10, 0);
    // Register 1 holds the wanted velocity and register 2 the point it applies to. A point at the
    // centre has no lever arm, so no spin may appear.
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 2.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 10.0f, 0.0f);  // through the centre
    kwz.call("KWZ_NewtonAddBodyImpulse", body);
    Vec4 v = bodyVelocity(kwz, body);
    EXPECT_NEAR(v.z, 2.0f, 1e-5f);
    kwz.call("KWZ_NewtonBodyGetOmega", body);
    EXPECT_NEAR(readRegister(kwz, 1).x, 0.0f, 1e-6f);
}

// A box sliding on the floor slows at kinetic friction times gravity: the
// pair's static coefficient comes first, the kinetic second.
TEST_F(Properties, FrictionArgumentsKeepTheirOrder) {
    int group = static_cast<int>(kwz.call("KWZ_NewtonMaterialGetDefaultGroupID"));
    kwz.call("KWZ_NewtonMaterialSetDefaultFriction", group, group, 0.7f, 0.5f);
    kwz.call("KWZ_NewtonMaterialSetDefaultElasticity", group, group, 0.01f);
    makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.5f, 0);
    // Damping would also slow the box and be counted as friction.
    kwz.call("KWZ_NewtonBodySetLinearDamping", box, 0.0f);
    // Lets the box settle on the floor before it is pushed.
    step(kwz, 10);
    kwz.call("KWZ_SetVector", 6.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    step(kwz, 15);
    float before = bodyVelocity(kwz, box).x;
    step(kwz, 15);
    float after = bodyVelocity(kwz, box).x;
    // The expected slowing is 0.5 * 20 = 10; the static coefficient would give 14, well outside
    // the tolerance. The box must still be sliding at the second reading, and at this rate a speed
    // of 6 lasts 0.6 seconds.
    EXPECT_NEAR((before - after) / (15 * kStep), 0.5f * 20.0f, 0.5f);
}
