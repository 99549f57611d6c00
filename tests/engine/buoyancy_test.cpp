// Buoyancy: the equilibrium of a floating box, drag, and planes that add
// nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

// Serves as the context of planeOf for the boxes here, so a test fills it before the first step.
// SetUp leaves it alone, and values from an earlier test would otherwise carry over.
float gPlane[4];
float gDensity = 1.0f;
float gViscosity = 2.0f;
int gPlaneAnswer = 1;

// Hands out the plane behind the context pointer, ignoring the position it is asked about. The
// answer is a global so that a test can switch it to 0, a refusal.
int planeOf(void* context, const float*, float* plane) {
    const float* source = static_cast<const float*>(context);
    for (int i = 0; i < 4; ++i) plane[i] = source[i];
    return gPlaneAnswer;
}

// Runs as the force callback in each step. The weight goes first, because NewtonBodySetForce
// replaces the force and would wipe out a lift added before it.
void gravityAndBuoyancy(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float g[3] = {0, -10, 0};
    float weight[3] = {0, -10 * mass, 0};
    NewtonBodySetForce(body, weight);
    NewtonBodyAddBuoyancyForce(body, gDensity, gViscosity, gViscosity, g, planeOf, gPlane);
}

class BuoyancyTest : public WorldTest {
protected:
    // The globals outlive a test, and some tests change them, so the defaults are restored here.
    void SetUp() override {
        WorldTest::SetUp();
        gPlaneAnswer = 1;
        gDensity = 1.0f;
        gViscosity = 2.0f;
    }
    // Automatic freezing is off, so a slow moment at the top or bottom of a bob cannot stop the
    // box early.
    NewtonBody* floatingBox(float sx, float sy, float sz, float mass, float y) {
        NewtonBody* b = makeBox(sx, sy, sz, mass, 0, y, 0);
        NewtonBodySetForceAndTorqueCallback(b, gravityAndBuoyancy);
        NewtonBodySetAutoFreeze(b, 0);
        return b;
    }
};

TEST_F(BuoyancyTest, BoxFloatsAtDepthMassOverDensityTimesArea) {
    // Surface y = 2: plane (0, 1, 0, -2), normal out of the liquid.
    const float plane[4] = {0, 1, 0, -2};
    for (int i = 0; i < 4; ++i) gPlane[i] = plane[i];
    struct Case {
        float sx, sy, sz, mass, density;
    };
    const Case cases[] = {{1, 1, 1, 0.5f, 1.0f}, {2, 1, 1, 0.6f, 1.0f}, {1, 2, 1, 3.0f, 10.0f}};
    // Drag of 8 per second times the submerged fraction damps the bobbing.
    gViscosity = 8.0f;
    for (const Case& c : cases) {
        gDensity = c.density;
        // At rest density * area * depth equals the mass, and g cancels out. The cases give 0.5 /
        // 1 = 0.5, 0.6 / 2 = 0.3 and 3 / 10 = 0.3.
        float depth = c.mass / (c.density * c.sx * c.sz);
        // Dropped from 0.2 m above its floating height, it bobs and settles.
        NewtonBody* box = floatingBox(c.sx, c.sy, c.sz, c.mass, 2.0f - depth + c.sy / 2 + 0.2f);
        step(900);
        float bottom = positionY(box) - c.sy / 2;
        EXPECT_NEAR(2.0f - bottom, depth, 0.005f) << c.sx << "x" << c.sy << "x" << c.sz;
        float v[3];
        NewtonBodyGetVelocity(box, v);
        EXPECT_NEAR(v[1], 0.0f, 1e-3f) << "the drag settles it";
        // The next box starts around the same spot and would collide with this one.
        NewtonDestroyBody(world, box);
    }
}

int gFreezes = 0;
// Counts only changes to state 0. A box that froze too early, woke and froze again would count 2,
// so expecting exactly 1 also rules that out.
void countFreezes(const NewtonBody*, unsigned state) { gFreezes += state == 0 ? 1 : 0; }

TEST_F(BuoyancyTest, AFloatingBoxWithDefaultSleepingFreezesAtItsArchimedesDepth) {
    // Its bob slows at every turning point with a net acceleration of g times
    // its offset over the depth: it is slow there, not at rest, and freezes
    // only once it has settled.
    const float plane[4] = {0, 1, 0, -2};
    for (int i = 0; i < 4; ++i) gPlane[i] = plane[i];
    struct Case {
        float size, mass, viscosity;
    };
    const Case cases[] = {{1, 0.5f, 2}, {1, 0.25f, 2}, {0.5f, 0.1f, 4}};
    for (const Case& c : cases) {
        gViscosity = c.viscosity;
        float depth = c.mass / (gDensity * c.size * c.size);
        NewtonBody* box = floatingBox(c.size, c.size, c.size, c.mass, 2.0f - depth + c.size / 2 + 0.2f);
        // Undoes the setting floatingBox made, since sleeping is what is tested here.
        NewtonBodySetAutoFreeze(box, 1);
        NewtonBodySetAutoactiveCallback(box, countFreezes);
        gFreezes = 0;
        step(1800);
        float bottom = positionY(box) - c.size / 2;
        // The tolerance scales with the depth: the 0.5 m box sinks 0.1 / 0.25 = 0.4 m and may miss
        // by 4 mm.
        EXPECT_NEAR(2.0f - bottom, depth, 0.01f * depth) << c.size << " m, " << c.mass << " kg";
        EXPECT_EQ(gFreezes, 1) << c.size << " m, " << c.mass << " kg: it comes to rest and sleeps";
        NewtonDestroyBody(world, box);
    }
}

TEST_F(BuoyancyTest, AZeroPlaneOrARefusingCallbackAddsNothing) {
    for (int i = 0; i < 4; ++i) gPlane[i] = 0.0f;
    NewtonBody* box = floatingBox(1, 1, 1, 0.5f, 0);
    step(60);
    // 60 steps make one second, so the fall is 5 m. Updating velocity before position gives about
    // 5.08 m, still within the tolerance.
    EXPECT_NEAR(positionY(box), -0.5f * 10.0f * 1.0f, 0.1f) << "free fall: no lift, no drag";
    const float plane[4] = {0, 1, 0, 100};
    for (int i = 0; i < 4; ++i) gPlane[i] = plane[i];
    gPlaneAnswer = 0;
    float v0[3];
    NewtonBodyGetVelocity(box, v0);
    step(1);
    float v1[3];
    NewtonBodyGetVelocity(box, v1);
    EXPECT_NEAR(v1[1] - v0[1], -10.0f / 60.0f, 1e-4f);
}

TEST_F(BuoyancyTest, NoInputMakesNaN) {
    const float nan = std::nanf("");
    // NaN in the normal, NaN in the offset, a normal whose squared length overflows a float, and
    // one whose squared length underflows to zero.
    const float planes[][4] = {{nan, 1, 0, 0}, {0, 1, 0, nan}, {0, 1e30f, 0, 1e30f}, {0, 1e-30f, 0, 0}};
    for (const auto& plane : planes) {
        for (int i = 0; i < 4; ++i) gPlane[i] = plane[i];
        NewtonBody* box = floatingBox(1, 1, 1, 0.5f, 0);
        step(5);
        float m[16];
        NewtonBodyGetMatrix(box, m);
        // All 16 entries are checked, since a bad torque would spoil the rotation and not the
        // height.
        for (float v : m) ASSERT_FALSE(std::isnan(v));
        NewtonDestroyBody(world, box);
    }
    // The plane below is an ordinary one through the middle of the box, so the box is partly
    // submerged and the density matters.
    gDensity = nan;
    const float plane[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) gPlane[i] = plane[i];
    NewtonBody* box = floatingBox(1, 1, 1, 0.5f, 0);
    step(5);
    EXPECT_FALSE(std::isnan(positionY(box)));
}

}  // namespace
