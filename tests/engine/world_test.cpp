// World life, memory, sub-steps and the Euler convention.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

// Blocks handed out and not yet returned. It is shared by the tests below, each of which expects 0
// after destroying a world.
int gBlocks = 0;
void* countedAlloc(int size) {
    ++gBlocks;
    return std::malloc(static_cast<size_t>(size));
}
void countedFree(void* p, int) {
    --gBlocks;
    std::free(p);
}

TEST(WorldLife, WorldsRecycleAndReturnEveryBlock) {
    for (int round = 0; round < 100; ++round) {
        NewtonWorld* world = NewtonCreate(countedAlloc, countedFree);
        ASSERT_NE(world, nullptr);
        EXPECT_GT(gBlocks, 0) << "the world itself comes from the callbacks";
        // Neither this shape nor the bodies are released by the test, so the destroy call has to
        // return their blocks along with the world's own.
        NewtonCollision* box = NewtonCreateBox(world, 1, 1, 1, nullptr);
        for (int i = 0; i < 20; ++i) {
            NewtonBody* b = NewtonCreateBody(world, box);
            NewtonBodySetMassMatrix(b, 1, 1, 1, 1);
        }
        NewtonUpdate(world, 1.0f / 60.0f);
        NewtonDestroy(world);
        ASSERT_EQ(gBlocks, 0) << "round " << round;
        // Opened only after the destroy, so a violation during the normal life of the world still
        // fails the test.
        ScopedViolationCapture capture;
        NewtonUpdate(world, 1.0f / 60.0f);
        ASSERT_EQ(capture.count(), 1) << "a destroyed world's handle is dead";
    }
}

// Refuses every request once gBudget blocks have been handed out.
int gBudget = 0;
// A refused request never reaches countedAlloc, so gBlocks counts only blocks that really exist.
void* budgetedAlloc(int size) {
    if (gBudget <= 0) return nullptr;
    --gBudget;
    return countedAlloc(size);
}

void pullDown(const NewtonBody* body) {
    const float weight[3] = {0, -10, 0};
    NewtonBodySetForce(body, weight);
}

// Whatever the allocator refuses, a body either is not made or is made
// whole: every box made rests on the ground at y = 0.5.
TEST(WorldLife, BodiesAreMadeWholeOrNotAtAll) {
    // Each budget moves the first refusal one allocation further on, so it strikes at different
    // points of making bodies.
    for (int budget = 0; budget < 24; ++budget) {
        // Ample for the world, the shapes and the ground, since only the making of the boxes is
        // under test.
        gBudget = 1000;
        NewtonWorld* world = NewtonCreate(budgetedAlloc, countedFree);
        ASSERT_NE(world, nullptr);
        NewtonCollision* ground = NewtonCreateBox(world, 100, 1, 100, nullptr);
        NewtonCollision* box = NewtonCreateBox(world, 1, 1, 1, nullptr);
        float m[16];
        // The ground is 1 m thick, so its centre at -0.5 puts its top at 0, and a unit box rests
        // on it at 0.5.
        translation(0, -0.5f, 0, m);
        NewtonBodySetMatrix(NewtonCreateBody(world, ground), m);
        gBudget = budget;
        std::vector<NewtonBody*> boxes;
        ScopedViolationCapture capture;
        for (int i = 0; i < 40; ++i) {
            NewtonBody* b = NewtonCreateBody(world, box);
            // The loop goes on after a refusal, so all 40 attempts are made and the reports can be
            // matched against the bodies missing.
            if (!b) continue;
            // Two rows of 20, with 2 m between centres so that no boxes touch: i = 0 is at x =
            // -20, z = 0, i = 19 at x = 18, z = 0, and i = 20 back at x = -20, z = 2.
            translation(2.0f * static_cast<float>(i % 20) - 20.0f, 0.5f, 2.0f * static_cast<float>(i / 20), m);
            NewtonBodySetMatrix(b, m);
            NewtonBodySetMassMatrix(b, 1, 1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
            NewtonBodySetForceAndTorqueCallback(b, pullDown);
            boxes.push_back(b);
        }
        EXPECT_EQ(capture.count(), 40 - static_cast<int>(boxes.size())) << "each refusal is reported";
        // Memory is plentiful again before stepping, so a box that sinks can only lack something
        // since it was made. In the 30 steps, half a second, a box without support would fall
        // about 1.25 m.
        gBudget = 1 << 30;
        for (int i = 0; i < 30; ++i) NewtonUpdate(world, 1.0f / 60.0f);
        for (NewtonBody* b : boxes) {
            NewtonBodyGetMatrix(b, m);
            ASSERT_NEAR(m[13], 0.5f, 1e-2f) << "budget " << budget << ": a box without contacts fell through";
        }
        NewtonReleaseCollision(world, ground);
        NewtonReleaseCollision(world, box);
        NewtonDestroy(world);
        ASSERT_EQ(gBlocks, 0) << "budget " << budget;
    }
}

// One body calls back once per sub-step, so this number is the count of sub-steps.
int gForceCalls = 0;
void countForceCalls(const NewtonBody*) { ++gForceCalls; }

class SubStepTest : public WorldTest {};

TEST_F(SubStepTest, UpdatesSplitIntoEqualSubStepsNoLongerThanTheMinimumFrame) {
    NewtonBody* body = makeSphere(0.5f, 1, 0, 0, 0);
    NewtonBodySetForceAndTorqueCallback(body, countForceCalls);
    // The ball gets no force and lies still. Frozen, it could stop calling back and the count
    // would be short.
    NewtonBodySetAutoFreeze(body, 0);
    struct Case {
        float rate;
        float timestep;
        int subSteps;
    };
    // The expected count is time times rate, rounded up: 0.1 s at 60 gives 6, and 0.1001 s gives
    // 6.006, so 7. Rates are held within 60 to 1000: 10 counts as 60, and 5000 gives 0.01 * 1000 =
    // 10. One update makes at most 60 sub-steps, though 30 s would need 1800.
    const Case cases[] = {
        {60, 1.0f / 60.0f, 1}, {60, 1.0f / 120.0f, 1}, {60, 0.1f, 6},   {60, 0.1001f, 7},
        {10, 0.1f, 6},         {5000, 0.01f, 10},      {300, 0.05f, 15}, {60, 30.0f, 60},
    };
    for (const Case& c : cases) {
        NewtonSetMinimumFrameRate(world, c.rate);
        gForceCalls = 0;
        NewtonUpdate(world, c.timestep);
        EXPECT_EQ(gForceCalls, c.subSteps) << "rate " << c.rate << " step " << c.timestep;
    }
    gForceCalls = 0;
    NewtonUpdate(world, 0.0f);
    NewtonUpdate(world, -1.0f);
    NewtonUpdate(world, std::nanf(""));
    EXPECT_EQ(gForceCalls, 0) << "no time, no step";
}

TEST(EulerAngles, BuildsRxRyRzForRowVectors) {
    const float a[3] = {0.3f, -0.7f, 1.1f};
    float m[16];
    NewtonSetEulerAngle(a, m);
    // v * Rx: x applied first, so the x axis of the body (row 0) is Rz's
    // row 0 turned by Ry, and the translation row is zero.
    float cy = std::cos(a[1]), sy = std::sin(a[1]), cz = std::cos(a[2]), sz = std::sin(a[2]);
    EXPECT_NEAR(m[0], cy * cz, 1e-6f);
    EXPECT_NEAR(m[1], cy * sz, 1e-6f);
    EXPECT_NEAR(m[2], -sy, 1e-6f);
    // Row 0 does not depend on the x angle, so this element is the one that checks it.
    EXPECT_NEAR(m[6], std::sin(a[0]) * cy, 1e-6f);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[3], 0.0f);
}

TEST(EulerAngles, RoundTripInsideThePrincipalRanges) {
    // Angles x and z stay within pi of zero and y within pi/2, as other angles come back as a
    // different triple for the same rotation. At y = 1.5 the cosine is only 0.07, which magnifies
    // rounding in x and z about 14 times, hence the wider tolerance.
    const float cases[][3] = {{0, 0, 0},       {0.5f, 0.2f, -0.3f}, {-3.0f, 1.5f, 3.1f},
                              {3.1f, -1.5f, -3.1f}, {1.0f, 0, 0},   {0, 0, -2.0f}};
    for (const auto& a : cases) {
        float m[16], back[3];
        NewtonSetEulerAngle(a, m);
        NewtonGetEulerAngle(m, back);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], a[i], 2e-5f) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST(EulerAngles, GimbalLockGivesNoNaNAndTheSameMatrix) {
    const float halfPi = 90.0f * 0.017453292f;  // the float just below pi/2
    // The last two cases use the float just above pi/2, where the cosine turns slightly negative.
    const float cases[][3] = {{0.4f, halfPi, 0.3f}, {-1.0f, -halfPi, 2.0f}, {0, 1.5707964f, 0}, {2.0f, -1.5707964f, 0}};
    for (const auto& a : cases) {
        float m[16], back[3], again[16];
        NewtonSetEulerAngle(a, m);
        NewtonGetEulerAngle(m, back);
        for (float v : back) ASSERT_FALSE(std::isnan(v));
        EXPECT_NEAR(std::fabs(back[1]), 1.5707964f, 1e-6f);
        // With y at pi/2 only x - z matters, and at -pi/2 only x + z. Angle z is therefore
        // returned as 0 and x carries both: 0.4 and 0.3 come back as about 0.1 and 0. The angles
        // differ from those put in, so the matrices are compared instead.
        EXPECT_EQ(back[2], 0.0f);
        NewtonSetEulerAngle(back, again);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(again[i], m[i], 1e-5f) << "element " << i;
    }
}

}  // namespace
