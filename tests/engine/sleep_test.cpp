// Sleeping and waking: freezing after rest, the activation callback, waking
// by impulse, by contact with a moving body and by the world calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/handle.h"
#include "engine_test_support.h"
#include "world/world.h"

using namespace engine_test;

namespace {

std::vector<unsigned> gStates;
int gTransforms = 0;
void recordActivation(const NewtonBody*, unsigned state) { gStates.push_back(state); }
void countTransform(const NewtonBody*, const float*) { ++gTransforms; }

// The engine's own body behind a handle.
engine::Body* coreBody(const NewtonBody* handle) {
    uint32_t h = engine::fromApi(handle);
    engine::World* world = engine::worldOfSlot(engine::handleWorldSlot(h));
    return world ? world->bodyHandles.resolve(h) : nullptr;
}

class SleepTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gStates.clear();
        gTransforms = 0;
        makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    }
};

TEST_F(SleepTest, RestingBoxFreezesAndStopsReporting) {
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    NewtonBodySetAutoactiveCallback(box, recordActivation);
    NewtonBodySetTransformCallback(box, countTransform);
    step(60);
    ASSERT_EQ(gStates, std::vector<unsigned>{0}) << "frozen once, within a second";
    gTransforms = 0;
    float before[16], after[16];
    NewtonBodyGetMatrix(box, before);
    step(30);
    NewtonBodyGetMatrix(box, after);
    EXPECT_EQ(gTransforms, 0) << "a frozen body reports no transform";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
}

// Six unit boxes in a row, 24 corners on the floor. The centre of mass (the
// body origin) is under the second box and the children are listed from the
// far end: points kept first come first served would all lie beyond it.
TEST_F(SleepTest, RowOfSixBoxesInACompoundRestsLevelAndFreezes) {
    NewtonCollision* children[6];
    for (int i = 0; i < 6; ++i) {
        float offset[16];
        translation(4.0f - static_cast<float>(i), 0, 0, offset);
        children[i] = NewtonCreateBox(world, 1, 1, 1, offset);
    }
    NewtonCollision* row = NewtonCreateCompoundCollision(world, 6, children);
    for (NewtonCollision* child : children) NewtonReleaseCollision(world, child);
    NewtonBody* body = NewtonCreateBody(world, row);
    NewtonReleaseCollision(world, row);
    float m[16];
    translation(-1.5f, 0.7f, 0, m);
    NewtonBodySetMatrix(body, m);
    NewtonBodySetMassMatrix(body, 6, 1, 32, 32);
    NewtonBodySetForceAndTorqueCallback(body, [](const NewtonBody* b) {
        const float weight[3] = {0, -60, 0};
        NewtonBodySetForce(b, weight);
    });
    NewtonBodySetAutoactiveCallback(body, recordActivation);
    step(300);
    ASSERT_FALSE(gStates.empty());
    EXPECT_EQ(gStates.back(), 0u) << "frozen within 5 s";
    NewtonBodyGetMatrix(body, m);
    const float maxTilt = 0.1f * 3.14159265f / 180.0f;
    EXPECT_GT(m[5], std::cos(maxTilt)) << "level: the body's up axis within 0.1 degree of the world's";
    EXPECT_NEAR(m[13], 0.5f, 1e-2f);
}

// Static bodies never freeze: a frozen body made static stops being frozen
// and says so, and so does the frozen body resting on it.
TEST_F(SleepTest, AFrozenBodyMadeStaticReportsItsWakingOnce) {
    NewtonBody* lower = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    NewtonBody* upper = makeBox(1, 1, 1, 1, 0, 1.5f, 0);
    std::vector<unsigned> lowerStates, upperStates;
    static std::vector<unsigned>* lowerLog;
    static std::vector<unsigned>* upperLog;
    static const NewtonBody* lowerBody;
    lowerLog = &lowerStates;
    upperLog = &upperStates;
    lowerBody = lower;
    auto record = [](const NewtonBody* b, unsigned state) { (b == lowerBody ? lowerLog : upperLog)->push_back(state); };
    NewtonBodySetAutoactiveCallback(lower, record);
    NewtonBodySetAutoactiveCallback(upper, record);
    step(90);
    ASSERT_EQ(lowerStates, std::vector<unsigned>{0});
    ASSERT_EQ(upperStates, std::vector<unsigned>{0});
    NewtonBodySetMassMatrix(lower, 0, 0, 0, 0);
    EXPECT_EQ(lowerStates, (std::vector<unsigned>{0, 1})) << "no longer frozen";
    EXPECT_EQ(upperStates, (std::vector<unsigned>{0, 1})) << "its support changed";
    step(90);
    EXPECT_EQ(lowerStates, (std::vector<unsigned>{0, 1})) << "a static body never freezes";
    EXPECT_EQ(upperStates, (std::vector<unsigned>{0, 1, 0})) << "rests again on the static box";
    NewtonBodySetMassMatrix(lower, 1, 1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
    EXPECT_EQ(lowerStates, (std::vector<unsigned>{0, 1})) << "made dynamic: it was not frozen";
    // The logs die with the test; the world's destruction still wakes bodies.
    NewtonBodySetAutoactiveCallback(lower, nullptr);
    NewtonBodySetAutoactiveCallback(upper, nullptr);
}

// A contact of two static bodies is never updated again; it must not keep
// the touching state it had while one of them moved.
TEST_F(SleepTest, ContactsBetweenStaticBodiesEndWhenABodyTurnsStatic) {
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    step(10);
    engine::Body* body = coreBody(box);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->contacts, nullptr) << "resting on the ground";
    NewtonBodySetMassMatrix(box, 0, 0, 0, 0);
    EXPECT_EQ(body->contacts, nullptr) << "the ground contact ended";
    NewtonBodySetMassMatrix(box, 1, 1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
    step(10);
    EXPECT_NEAR(positionY(box), 0.5f, 1e-3f) << "dynamic again: the contact comes back";
}

// An activation callback that wakes another island: each body of both
// islands reports its waking once.
TEST_F(SleepTest, WakingFromAnActivationCallbackReportsEveryBodyOnce) {
    static NewtonWorld* sWorld;
    static NewtonBody* sOther;
    static std::vector<const NewtonBody*> sWoken;
    sWorld = world;
    sWoken.clear();
    NewtonBody* first = makeBox(1, 1, 1, 1, -5, 0.5f, 0);
    NewtonBody* firstTop = makeBox(1, 1, 1, 1, -5, 1.5f, 0);
    sOther = makeBox(1, 1, 1, 1, 5, 0.5f, 0);
    NewtonBody* otherTop = makeBox(1, 1, 1, 1, 5, 1.5f, 0);
    step(90);
    auto record = [](const NewtonBody* b, unsigned state) {
        if (state != 1) return;
        sWoken.push_back(b);
        if (sWoken.size() == 1) NewtonWorldUnfreezeBody(sWorld, sOther);
    };
    for (NewtonBody* b : {first, firstTop, sOther, otherTop}) NewtonBodySetAutoactiveCallback(b, record);
    NewtonWorldUnfreezeBody(world, first);
    std::vector<const NewtonBody*> sorted = sWoken;
    std::sort(sorted.begin(), sorted.end());
    std::vector<const NewtonBody*> expected = {first, firstTop, sOther, otherTop};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (NewtonBody* b : {first, firstTop, sOther, otherTop}) NewtonBodySetAutoactiveCallback(b, nullptr);
}

TEST_F(SleepTest, ImpulseWakesAFrozenBodyAndMovesIt) {
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    NewtonBodySetAutoactiveCallback(box, recordActivation);
    step(60);
    ASSERT_EQ(gStates.size(), 1u);
    const float up[3] = {0, 3, 0}, centre[3] = {0, 0.5f, 0};
    NewtonAddBodyImpulse(world, box, up, centre);
    EXPECT_EQ(gStates.back(), 1u) << "woken at once";
    float v[3];
    NewtonBodyGetVelocity(box, v);
    EXPECT_NEAR(v[1], 3.0f, 1e-5f);
    step(1);
    EXPECT_GT(positionY(box), 0.5f + 0.03f) << "it flies: v dt - g dt^2 / 2";
}

TEST_F(SleepTest, ASlowBodyThatStillAcceleratesDoesNotFreeze) {
    // At a high sub-step rate a dropped body stays below the speed threshold
    // for many sub-steps; it is not at rest while gravity speeds it up.
    NewtonSetMinimumFrameRate(world, 1000.0f);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 10, 0);
    NewtonBodySetAutoactiveCallback(ball, recordActivation);
    step(20);
    EXPECT_TRUE(gStates.empty());
    EXPECT_LT(positionY(ball), 10.0f - 0.5f * gravity * 0.3f * 0.3f);
}

// A box pushed a little harder than friction holds starts to slide at
// a = F/m - mu g = 0.3 m/s^2: for its first 20 updates it is slower than the
// freeze speed, and its contact holds it, yet its velocity grows steadily,
// so it is not at rest. It slides on as s = a t^2 / 2.
float gPush = 0.0f;
void applyGravityAndPush(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float force[3] = {gPush * mass, -WorldTest::gravity * mass, 0.0f};
    NewtonBodySetForce(body, force);
}

TEST_F(SleepTest, ABoxThatStartsToSlideSlowlyDoesNotFreeze) {
    const int group = NewtonMaterialGetDefaultGroupID(world);
    NewtonMaterialSetDefaultFriction(world, group, group, 0.5f, 0.5f);
    makeStaticBox(100, 1, 100, 0, -0.5f, 0);
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    step(30);
    const float a = 0.3f;
    gPush = 0.5f * gravity + a;
    NewtonBodySetForceAndTorqueCallback(box, applyGravityAndPush);
    NewtonBodySetAutoactiveCallback(box, recordActivation);
    NewtonWorldUnfreezeBody(world, box);
    gStates.clear();
    float m[16];
    NewtonBodyGetMatrix(box, m);
    const float x0 = m[12];
    step(60);
    EXPECT_EQ(std::count(gStates.begin(), gStates.end(), 0u), 0) << "never frozen";
    NewtonBodyGetMatrix(box, m);
    EXPECT_NEAR(m[12] - x0, 0.5f * a * 1.0f * 1.0f, 0.1f * 0.5f * a) << "slid a t^2 / 2 in 1 s";
}

TEST_F(SleepTest, AMovingBodyWakesTheFrozenBodyItHits) {
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    NewtonBodySetAutoactiveCallback(box, recordActivation);
    step(60);
    ASSERT_EQ(gStates, std::vector<unsigned>{0});
    NewtonBody* ball = makeSphere(0.25f, 5, 3, 0.5f, 0);
    const float towardsBox[3] = {-6, 0, 0};
    NewtonBodySetVelocity(ball, towardsBox);
    step(60);
    ASSERT_GE(gStates.size(), 2u);
    EXPECT_EQ(gStates[1], 1u);
    float m[16];
    NewtonBodyGetMatrix(box, m);
    EXPECT_LT(m[12], -0.1f) << "the hit pushed the box";
}

TEST_F(SleepTest, WorldFreezeAndUnfreezeActAtOnce) {
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 10, 0);
    NewtonBodySetAutoactiveCallback(ball, recordActivation);
    NewtonWorldFreezeBody(world, ball);
    step(10);
    EXPECT_EQ(positionY(ball), 10.0f) << "frozen in mid-air";
    NewtonWorldUnfreezeBody(world, ball);
    step(10);
    EXPECT_LT(positionY(ball), 10.0f);
    EXPECT_EQ(gStates, (std::vector<unsigned>{0, 1}));
}

TEST_F(SleepTest, AutoFreezeOffAndThresholds) {
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    EXPECT_EQ(NewtonBodyGetAutoFreeze(box), 1);
    float speed2, omega2;
    NewtonBodyGetFreezeTreshold(box, &speed2, &omega2);
    EXPECT_FLOAT_EQ(speed2, 0.01f);
    EXPECT_FLOAT_EQ(omega2, 0.01f);
    NewtonBodySetAutoFreeze(box, 0);
    NewtonBodySetAutoactiveCallback(box, recordActivation);
    step(120);
    EXPECT_TRUE(gStates.empty()) << "never freezes";
    NewtonBodySetAutoFreeze(box, 1);
    NewtonBodySetFreezeTreshold(box, 0.01f, 0.01f, 100);
    step(90);
    EXPECT_TRUE(gStates.empty()) << "100 frames not yet over";
    step(30);
    EXPECT_EQ(gStates, std::vector<unsigned>{0});
}

}  // namespace
