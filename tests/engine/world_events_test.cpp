// Leaving the world, destroying bodies from callbacks, destroying all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

// One entry per leave event in the order they fire, with repeats kept, so its size counts events
// and not bodies. Entries may point at bodies already destroyed; the tests only compare them as
// addresses.
std::vector<const NewtonBody*> gLeft;
std::vector<const NewtonBody*> gDestroyed;
// The leave event hands over the body alone, so destroyOnLeave needs the world from here.
NewtonWorld* gWorld = nullptr;

void recordLeave(const NewtonBody* body) { gLeft.push_back(body); }
// The pointer is recorded before the destroy call, because afterwards the handle is dead and
// serves only for comparison.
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
    // The base runs first because gWorld copies the world the fixture has set up. The two lists
    // are globals that outlive a test, so they are emptied here; gRejected is not, and the test
    // using it clears it itself.
    void SetUp() override {
        WorldTest::SetUp();
        gLeft.clear();
        gDestroyed.clear();
        gWorld = world;
    }
};

std::vector<std::string> gRejected;
void recordRejected(const char* function, const char*) { gRejected.push_back(function); }

// A NaN or infinity would make the body's box non-finite and the body count
// as having left the world: every such call is refused and reported.
TEST_F(WorldEventsTest, NonFiniteInputsAreRefusedAndTheBodyStaysInTheWorld) {
    // Refused arguments are reported through a hook of their own, apart from contract violations.
    // It is global, so the previous one is put back once the last refusal has been checked.
    NewtonViolationHook previous = NewtonSetRejectedInputHook(recordRejected);
    NewtonSetBodyLeaveWorldEvent(world, recordLeave);
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 5, 0);
    const float nan = std::nanf(""), inf = INFINITY;
    for (float bad : {nan, inf, -inf}) {
        const float vector[3] = {0, bad, 0};
        float matrix[16];
        translation(0, 5, 0, matrix);
        // Element 4 is the first of row 1, a rotation element. The translation in 12 to 14 stays
        // finite, so a check of the position alone would let this matrix through.
        matrix[4] = bad;
        float before[16];
        NewtonBodyGetMatrix(box, before);
        gRejected.clear();
        NewtonBodySetVelocity(box, vector);
        NewtonBodySetOmega(box, vector);
        // Elements 12 to 14 are the body's position. This call has a bad impulse at a good point,
        // and the next one a good impulse at a bad point, so both arguments are covered.
        NewtonAddBodyImpulse(world, box, vector, before + 12);
        const float one[3] = {0, 1, 0};
        NewtonAddBodyImpulse(world, box, one, vector);
        NewtonBodySetMatrix(box, matrix);
        // First the mass is bad, then only one inertia value, with a valid mass beside it.
        NewtonBodySetMassMatrix(box, bad, 1, 1, 1);
        NewtonBodySetMassMatrix(box, 1, 1, bad, 1);
        // Same order as the calls above, one report for each. A call that reported twice, or took
        // its argument silently, would shift the list.
        const std::vector<std::string> expected = {
            "NewtonBodySetVelocity", "NewtonBodySetOmega",      "NewtonAddBodyImpulse",   "NewtonAddBodyImpulse",
            "NewtonBodySetMatrix",   "NewtonBodySetMassMatrix", "NewtonBodySetMassMatrix"};
        EXPECT_EQ(gRejected, expected) << bad;
        float after[16], v[3], w[3], mass, ixx, iyy, izz;
        NewtonBodyGetMatrix(box, after);
        // Exact comparison is meant: a refused matrix must leave all 16 elements untouched, also
        // the finite ones it carried.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << bad;
        NewtonBodyGetVelocity(box, v);
        NewtonBodyGetOmega(box, w);
        NewtonBodyGetMassMatrix(box, &mass, &ixx, &iyy, &izz);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(v[i]) && std::isfinite(w[i])) << bad;
        EXPECT_EQ(mass, 1.0f);
        // A unit cube of mass 1 has inertia (1 + 1) / 12 = 1/6. The first refused call carried 1
        // for this axis, so 1/6 shows that its valid values were not taken over either.
        EXPECT_NEAR(iyy, 1.0f / 6.0f, 1e-6f);
    }
    // This replaces the gravity callback of makeBox. With both values refused, no force at all
    // acts on the box in the step below.
    NewtonBodySetForceAndTorqueCallback(box, [](const NewtonBody* b) {
        const float bad[3] = {0, std::nanf(""), INFINITY};
        NewtonBodySetForce(b, bad);
        NewtonBodySetTorque(b, bad);
    });
    gRejected.clear();
    step(1);
    EXPECT_EQ(gRejected, (std::vector<std::string>{"NewtonBodySetForce", "NewtonBodySetTorque"}));
    NewtonSetRejectedInputHook(previous);
    EXPECT_TRUE(gLeft.empty()) << "the body stays in the world";
    // With gravity still acting, one step of 1/60 s would add 10/60 m/s and lower the box by about
    // 0.0028 m, more than the tolerance allows.
    EXPECT_NEAR(positionY(box), 5.0f, 1e-3f) << "no force: it floats";
}

TEST(RayParameter, NonFiniteEndsMiss) {
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonCollision* shape = NewtonCreateBox(world, 2, 2, 2, nullptr);
    NewtonBody* box = NewtonCreateBody(world, shape);
    // Gives up the creator's hold on the shape. The rays below still hit it through the body.
    NewtonReleaseCollision(world, shape);
    const float nan = std::nanf(""), inf = INFINITY;
    const float ends[][2][3] = {{{nan, 0, 0}, {5, 0, 0}}, {{-5, 0, 0}, {nan, 0, 0}},
                                {{-inf, 0, 0}, {5, 0, 0}}, {{-5, 0, 0}, {inf, 0, 0}}};
    for (const auto& e : ends) {
        float normal[3] = {};
        float t = NewtonBodyRayIntersect(box, e[0], e[1], normal);
        // A hit is a fraction of the way from the first end to the second, so it lies within 0 to
        // 1 and anything above 1 means a miss.
        EXPECT_GT(t, 1.0f) << e[0][0] << " -> " << e[1][0];
    }
    const float p0[3] = {-5, 0, 0}, p1[3] = {5, 0, 0};
    float normal[3];
    // The box reaches from -1 to 1 and the ray runs 10 m from x = -5, so it enters after 4 m: 4 /
    // 10 = 0.4.
    EXPECT_NEAR(NewtonBodyRayIntersect(box, p0, p1, normal), 0.4f, 1e-6f) << "finite ends still hit";
    NewtonDestroy(world);
}

TEST_F(WorldEventsTest, LeaveWorldFiresOnceAndTheBodyStops) {
    // The ball counts as gone when its whole box is below -10, which for radius 0.5 means a centre
    // below -10.5.
    const float low[3] = {-10, -10, -10}, high[3] = {10, 10, 10};
    NewtonSetWorldSize(world, low, high);
    NewtonSetBodyLeaveWorldEvent(world, recordLeave);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    NewtonBody* stays = makeSphere(0.5f, 1, 5, 0, 0);
    // Without force and without freezing this ball remains an active body inside the limits, so an
    // event for it would show up as a second entry.
    NewtonBodySetAutoFreeze(stays, 0);
    NewtonBodySetForceAndTorqueCallback(stays, nullptr);
    step(120);  // falls 10.5 m within 1.45 s at g = 10
    ASSERT_EQ(gLeft.size(), 1u);
    EXPECT_EQ(gLeft[0], ball);
    float y = positionY(ball);
    EXPECT_LT(y, -10.5f);
    step(60);
    EXPECT_EQ(gLeft.size(), 1u) << "once only";
    // Compared exactly, since a body that has left must not move at all during the 60 further
    // steps.
    EXPECT_EQ(positionY(ball), y) << "no longer simulated";
}

TEST_F(WorldEventsTest, DefaultWorldIsAHundredOnEveryAxis) {
    NewtonSetBodyLeaveWorldEvent(world, recordLeave);
    NewtonBody* ball = makeSphere(0.5f, 1, 0, 0, 0);
    const float fast[3] = {0, 0, 120};
    NewtonBodySetVelocity(ball, fast);
    gravity = 0.0f;
    // At 120 m/s a step covers 2 m. After 50 steps the ball's box spans 99.5 to 100.5 and still
    // touches the limit; after two more it spans 103.5 to 104.5 and is outside.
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
    // This ball is destroyed by the event too but has no destructor callback, hence two leave
    // entries and one destroyed entry. Two bodies leaving also shows that the update carries on
    // after the first is destroyed.
    makeSphere(0.5f, 1, 2, 0, 0);
    step(90);
    EXPECT_EQ(gLeft.size(), 2u);
    EXPECT_EQ(gDestroyed.size(), 1u);
    EXPECT_EQ(gDestroyed[0], ball);
    // Using a dead handle is a contract violation, which would fail the test if it were not
    // captured here.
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
    // Destructors are expected in the order the bodies were made.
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
    // The world is gone, so the fixture must not be left holding its handle.
    world = nullptr;
    EXPECT_EQ(gDestroyed, std::vector<const NewtonBody*>{d});
}

TEST_F(WorldEventsTest, NoStepOrDestroyFromInsideAnUpdate) {
    // Static because a lambda passed as a plain function pointer cannot capture locals. Both are
    // set again below, as they keep their values between runs of the test.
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
    // One violation for the nested update and one for the nested destroy. The capture sits inside
    // the callback, so violations elsewhere in the step still fail the test.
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
        // The world is already being destroyed at this point. A second destroy must be refused, or
        // its memory would be released twice.
        NewtonDestroy(self);
        NewtonUpdate(self, 0.01f);
        refused = capture.count();
    });
    NewtonDestroy(world);
    world = nullptr;
    EXPECT_EQ(refused, 2);
}

}  // namespace
