// Leaving the world, destroying bodies from callbacks, destroying all.
#include <gtest/gtest.h>

#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

std::vector<const NewtonBody*> gLeft;
std::vector<const NewtonBody*> gDestroyed;
NewtonWorld* gWorld = nullptr;

void recordLeave(const NewtonBody* body) { gLeft.push_back(body); }
void destroyOnLeave(const NewtonBody* body) {
    gLeft.push_back(body);
    NewtonDestroyBody(gWorld, body);
}
void recordDestroyed(const NewtonBody* body) {
    // The body is still valid while its destructor runs.
    EXPECT_NE(NewtonBodyGetCollision(body), nullptr);
    gDestroyed.push_back(body);
}

class WorldEventsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gLeft.clear();
        gDestroyed.clear();
        gWorld = world;
    }
};

TEST_F(WorldEventsTest, LeaveWorldFiresOnceAndTheBodyStops) {
    const float low[3] = {-10, -10, -10}, high[3] = {10, 10, 10};
    NewtonSetWorldSize(world, low, high);
    NewtonSetBodyLeaveWorldEvent(world, recordLeave);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    NewtonBody* stays = makeSphere(0.5f, 1, 5, 0, 0);
    NewtonBodySetAutoFreeze(stays, 0);
    NewtonBodySetForceAndTorqueCallback(stays, nullptr);
    step(120);  // falls 10.5 m within 1.45 s at g = 10
    ASSERT_EQ(gLeft.size(), 1u);
    EXPECT_EQ(gLeft[0], ball);
    float y = positionY(ball);
    EXPECT_LT(y, -10.5f);
    step(60);
    EXPECT_EQ(gLeft.size(), 1u) << "once only";
    EXPECT_EQ(positionY(ball), y) << "no longer simulated";
}

TEST_F(WorldEventsTest, DefaultWorldIsAHundredOnEveryAxis) {
    NewtonSetBodyLeaveWorldEvent(world, recordLeave);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    const float fast[3] = {0, 0, 120};
    NewtonBodySetVelocity(ball, fast);
    gravity = 0.0f;
    step(50);  // 100 m: the box reaches 100.5
    EXPECT_TRUE(gLeft.empty());
    step(2);
    EXPECT_EQ(gLeft.size(), 1u);
}

TEST_F(WorldEventsTest, ALeaveWorldCallbackMayDestroyTheBody) {
    const float low[3] = {-5, -5, -5}, high[3] = {5, 5, 5};
    NewtonSetWorldSize(world, low, high);
    NewtonSetBodyLeaveWorldEvent(world, destroyOnLeave);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    NewtonBodySetDestructorCallback(ball, recordDestroyed);
    makeSphere(0.5f, 1, 2, 0, 0);
    step(90);
    EXPECT_EQ(gLeft.size(), 2u);
    EXPECT_EQ(gDestroyed.size(), 1u);
    EXPECT_EQ(gDestroyed[0], ball);
    ScopedViolationCapture capture;
    NewtonBodyGetUserData(ball);
    EXPECT_EQ(capture.count(), 1) << "its handle died with it";
}

TEST_F(WorldEventsTest, DestroyAllAndDestroyRunEveryDestructor) {
    NewtonBody* a = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBody* b = makeBox(1, 1, 1, 1, 3, 0, 0);
    NewtonBody* c = makeBox(1, 1, 1, 1, 6, 0, 0);
    for (NewtonBody* body : {a, b}) NewtonBodySetDestructorCallback(body, recordDestroyed);
    NewtonDestroyAllBodies(world);
    EXPECT_EQ(gDestroyed, (std::vector<const NewtonBody*>{a, b}));
    {
        ScopedViolationCapture capture;
        NewtonBodyGetUserData(c);
        EXPECT_EQ(capture.count(), 1) << "also the bodies without a destructor";
    }
    gDestroyed.clear();
    NewtonBody* d = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBodySetDestructorCallback(d, recordDestroyed);
    step(5);
    NewtonDestroy(world);
    world = nullptr;
    EXPECT_EQ(gDestroyed, std::vector<const NewtonBody*>{d});
}

TEST_F(WorldEventsTest, NoStepOrDestroyFromInsideAnUpdate) {
    static NewtonWorld* self;
    static int refused;
    self = world;
    refused = 0;
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    NewtonBodySetForceAndTorqueCallback(ball, [](const NewtonBody*) {
        ScopedViolationCapture capture;
        NewtonUpdate(self, 0.01f);
        NewtonDestroy(self);
        refused = capture.count();
    });
    step(1);
    EXPECT_EQ(refused, 2);
}

TEST_F(WorldEventsTest, DestructorsRunningInsideDestroyCannotDestroyOrStepTheWorld) {
    static NewtonWorld* self;
    static int refused;
    self = world;
    refused = 0;
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBodySetDestructorCallback(box, [](const NewtonBody*) {
        ScopedViolationCapture capture;
        NewtonDestroy(self);
        NewtonUpdate(self, 0.01f);
        refused = capture.count();
    });
    NewtonDestroy(world);
    world = nullptr;
    EXPECT_EQ(refused, 2);
}

}  // namespace
