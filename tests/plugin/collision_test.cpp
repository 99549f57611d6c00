// Spheres, boxes, compounds and the collision table.
#include <gtest/gtest.h>

#include "scene.h"

using namespace kwz_test;

namespace {

// Checks how collision shapes get their identifiers, offsets and sizes, and how compounds are
// gathered from a shared array. Shapes are created through plugin commands and measured from
// outside: topAt wraps a shape in a temporary body and shoots a ray down at it. Sizes and offsets
// travel through the plugin's vector and matrix registers, so a test must load a register before
// the command that reads it. The fixture supplies a world, while the last two tests manage without
// one or replace it midway.
class Collisions : public ::testing::Test {
protected:
    void SetUp() override { kwz.call("KWZ_NewtonCreate"); }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    // Where a ray from (x, 10, z) straight down first meets a static body of
    // the collision at the origin: the height of the shape's top there, or
    // -1 for a miss.
    float topAt(int collision, float x, float z) {
        int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
        // The integer first argument picks the overload that names a register. Registers 1 and 2
        // hold the ray's ends, so each call of topAt overwrites whatever a test had stored there.
        kwz.call("KWZ_SetVector", 1, x, 10.0f, z);
        kwz.call("KWZ_SetVector", 2, x, -10.0f, z);
        float t = kwz.callF("KWZ_NewtonBodyRayIntersect", body);
        kwz.call("KWZ_NewtonDestroyBody", body);
        // The result is a fraction of the 20-unit ray, and above 1 means a miss. A hit at 0.45
        // gives 10 - 20 * 0.45 = 1, the top of a unit sphere.
        return t <= 1.0f ? 10.0f - 20.0f * t : -1.0f;
    }

    Plugin kwz;
};

}  // namespace

TEST_F(Collisions, IdentifiersAreHandedOutLowestFreeFirst) {
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateSphere", 1.0f), 1u);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f), 2u);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateSphere", 0.5f, 0), 3u);
    kwz.call("KWZ_NewtonReleaseCollision", 1);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateBox"), 1u);
    // Identifiers 2 and 3 are still taken and 1 was just reused, so 4 is the lowest free. Even a
    // compound with no shapes added takes a slot.
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateCompoundCollision"), 4u);
}

TEST_F(Collisions, UseMatrixAboveZeroTakesTheMatrixRegisterAsOffset) {
    // Both loops rely on this offset of 5 along x staying in the matrix register.
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f);
    for (int useMatrix : {0, -5}) {
        int sphere = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f, useMatrix));
        EXPECT_NEAR(topAt(sphere, 0, 0), 1.0f, 1e-4f) << useMatrix;
        int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 2.0f, 2.0f, 2.0f, useMatrix));
        EXPECT_NEAR(topAt(box, 0, 0), 1.0f, 1e-4f) << useMatrix;
    }
    for (int useMatrix : {1, 7}) {
        int sphere = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f, useMatrix));
        // The shifted sphere spans x from 4 to 6, so a ray at 0 must miss it.
        EXPECT_EQ(topAt(sphere, 0, 0), -1.0f) << useMatrix;
        EXPECT_NEAR(topAt(sphere, 5, 0), 1.0f, 1e-4f) << useMatrix;
        // The sizes must be loaded here, after topAt left its ray start (5, 10, 0) in register 1.
        kwz.call("KWZ_SetVector", 2.0f, 2.0f, 2.0f);
        int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", useMatrix));
        EXPECT_NEAR(topAt(box, 5, 0), 1.0f, 1e-4f) << useMatrix;
    }
}

TEST_F(Collisions, BoxWithoutSizesReadsRegisterOne) {
    // Three different sizes expose swapped axes. They are full lengths, so the box reaches 1, 1.5
    // and 2 from its centre: x = 1.1 and z = 2.1 miss.
    kwz.call("KWZ_SetVector", 2.0f, 3.0f, 4.0f, 1.0f);
    int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBox"));
    EXPECT_NEAR(topAt(box, 0.9f, 1.9f), 1.5f, 1e-4f);
    EXPECT_EQ(topAt(box, 1.1f, 0), -1.0f);
    EXPECT_EQ(topAt(box, 0, 2.1f), -1.0f);
}

TEST_F(Collisions, CompoundTakesTheArrayAsItStandsAndKeepsIt) {
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, -3.0f, 0.0f, 0.0f);
    int left = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f, 1));
    // The left box took its offset when it was created, so rebuilding the matrix does not move it.
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f);
    int right = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f, 1));

    kwz.call("KWZ_StartCompoundCollision");
    EXPECT_EQ(topAt(static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision")), -3, 0), -1.0f);

    kwz.call("KWZ_AddCollisionToArray", left);
    kwz.call("KWZ_AddCollisionToArray", 99);  // undefined: appends nothing
    int first = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    // Creating the first compound did not empty the array, so the second gets both shapes, while
    // the first stays without this one.
    kwz.call("KWZ_AddCollisionToArray", right);
    int second = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Collision Data 99 is not defined!"});

    EXPECT_NEAR(topAt(first, -3, 0), 0.5f, 1e-4f);
    EXPECT_EQ(topAt(first, 3, 0), -1.0f);
    EXPECT_NEAR(topAt(second, -3, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(topAt(second, 3, 0), 1.0f, 1e-4f);
}

TEST_F(Collisions, AReleasedShapeLeavesTheCompoundArray) {
    int a = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f);
    int b = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f, 1));
    kwz.call("KWZ_StartCompoundCollision");
    kwz.call("KWZ_AddCollisionToArray", a);
    kwz.call("KWZ_AddCollisionToArray", b);
    // The same shape is added twice, around b, so the release has to drop both entries and still
    // keep b.
    kwz.call("KWZ_AddCollisionToArray", a);
    kwz.call("KWZ_NewtonReleaseCollision", a);
    int compound = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    EXPECT_EQ(topAt(compound, 0, 0), -1.0f);
    EXPECT_NEAR(topAt(compound, 4, 0), 0.5f, 1e-4f);
}

TEST_F(Collisions, TheTwentyFirstShapeIsRefused) {
    int shape = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.5f));
    kwz.call("KWZ_StartCompoundCollision");
    // Repeats count: one shape added 20 times fills the array.
    for (int i = 0; i < 20; ++i) kwz.call("KWZ_AddCollisionToArray", shape);
    EXPECT_TRUE(errorBoxes().empty());
    kwz.call("KWZ_AddCollisionToArray", shape);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Compound collision array is full (20 shapes)!"});
    int compound = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    EXPECT_NEAR(topAt(compound, 0, 0), 0.5f, 1e-4f);
}

TEST_F(Collisions, AFullTableReleasesTheNewShapeAndFails) {
    // Identifiers run from 1 to 4095. The assertion stops at the first wrong one, since the rest
    // of the test needs an exactly full table.
    for (int id = 1; id <= 4095; ++id) ASSERT_EQ(kwz.call("KWZ_NewtonCreateSphere", 1.0f), static_cast<uint32_t>(id));
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f)), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Collision Data table is full!"});
    kwz.call("KWZ_NewtonReleaseCollision", 17);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f), 17u);
}

TEST(CollisionsWithoutWorld, CreateCommandsRefuse) {
    Plugin kwz;
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f)), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f, 1)), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision")), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>(3, "Newton world does not exist!"));
}

TEST(CollisionsAndWorld, TheCompoundArrayForgetsShapesThatDiedWithTheWorld) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int shape = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f));
    kwz.call("KWZ_StartCompoundCollision");
    kwz.call("KWZ_AddCollisionToArray", shape);
    kwz.call("KWZ_NewtonDestroy");
    kwz.call("KWZ_NewtonCreate");
    int compound = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", compound));
    kwz.call("KWZ_SetVector", 1, 0.0f, 10.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, -10.0f, 0.0f);
    // A sphere left over from the first world would be hit at 0.45. A value above 1 shows the
    // compound is empty.
    EXPECT_GT(kwz.callF("KWZ_NewtonBodyRayIntersect", body), 1.0f);
    kwz.call("KWZ_NewtonDestroy");
}
