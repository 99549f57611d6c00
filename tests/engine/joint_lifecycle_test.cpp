// Joint lifecycle and the constraint graph: destruction with a body and
// with the world, the violation hook for dead and foreign joints, pair
// filtering by collision state, waking and freezing joined bodies together.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

class JointLifecycleTest : public WorldTest {};

std::vector<const NewtonJoint*> gEnded;
void recordEnd(const NewtonJoint* joint) { gEnded.push_back(joint); }

const float kOrigin[3] = {0, 0, 0};
const float kPinY[3] = {0, 1, 0};

TEST_F(JointLifecycleTest, DestroyingABodyEndsItsJointsThroughTheirDestructors) {
    gEnded.clear();
    NewtonBody* a = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBody* b = makeBox(1, 1, 1, 1, 2, 0, 0);
    NewtonBody* c = makeBox(1, 1, 1, 1, 4, 0, 0);
    NewtonJoint* ab = NewtonConstraintCreateBall(world, kOrigin, b, a);
    NewtonJoint* bc = NewtonConstraintCreateHinge(world, kOrigin, kPinY, c, b);
    NewtonJoint* ac = NewtonConstraintCreateSlider(world, kOrigin, kPinY, c, a);
    for (NewtonJoint* j : {ab, bc, ac}) NewtonJointSetDestructor(j, recordEnd);
    NewtonDestroyBody(world, b);
    ASSERT_EQ(gEnded.size(), 2u);
    EXPECT_TRUE((gEnded[0] == ab && gEnded[1] == bc) || (gEnded[0] == bc && gEnded[1] == ab));
    {
        ScopedViolationCapture capture;
        EXPECT_EQ(NewtonJointGetUserData(ab), nullptr);
        NewtonDestroyJoint(world, bc);
        EXPECT_EQ(capture.count(), 2) << "the ended joints are dead handles";
    }
    step(10);
    NewtonDestroyJoint(world, ac);
    EXPECT_EQ(gEnded.size(), 3u) << "NewtonDestroyJoint runs the destructor too";
}

TEST_F(JointLifecycleTest, WorldDestructionEndsJointsWithoutCallingTheirDestructors) {
    gEnded.clear();
    NewtonBody* a = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBody* b = makeBox(1, 1, 1, 1, 2, 0, 0);
    NewtonJointSetDestructor(NewtonConstraintCreateBall(world, kOrigin, b, a), recordEnd);
    NewtonJointSetDestructor(NewtonConstraintCreateUpVector(world, kPinY, a), recordEnd);
    step(5);
    NewtonDestroy(world);
    world = nullptr;
    EXPECT_TRUE(gEnded.empty());
    // TearDown checks that every block went back.
}

TEST_F(JointLifecycleTest, DestroyAllBodiesEndsEveryJointThroughItsDestructor) {
    gEnded.clear();
    NewtonBody* a = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonBody* b = makeBox(1, 1, 1, 1, 2, 0, 0);
    NewtonJointSetDestructor(NewtonConstraintCreateBall(world, kOrigin, b, a), recordEnd);
    NewtonJointSetDestructor(NewtonConstraintCreateBall(world, kOrigin, a, nullptr), recordEnd);
    NewtonDestroyAllBodies(world);
    EXPECT_EQ(gEnded.size(), 2u);
}

TEST_F(JointLifecycleTest, KindFunctionsRefuseOtherKindsAndDeadHandles) {
    NewtonBody* a = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonJoint* ball = NewtonConstraintCreateBall(world, kOrigin, a, nullptr);
    NewtonJoint* hinge = NewtonConstraintCreateHinge(world, kOrigin, kPinY, a, nullptr);
    float v[3] = {7, 7, 7};
    ScopedViolationCapture capture;
    EXPECT_EQ(NewtonHingeGetJointAngle(ball), 0.0f);
    EXPECT_EQ(NewtonSliderGetJointPosit(hinge), 0.0f);
    NewtonBallGetJointForce(hinge, v);
    NewtonUpVectorSetPin(ball, kPinY);
    EXPECT_EQ(v[0], 7.0f) << "nothing written";
    EXPECT_EQ(capture.count(), 4);
    NewtonDestroyJoint(world, ball);
    NewtonBallGetJointAngle(ball, v);
    EXPECT_EQ(NewtonJointGetCollisionState(reinterpret_cast<const NewtonJoint*>(a)), 0) << "a body is not a joint";
    EXPECT_EQ(NewtonConstraintCreateBall(world, kOrigin, a, a), nullptr) << "not to itself";
    EXPECT_EQ(capture.count(), 7);
}

TEST_F(JointLifecycleTest, JoinedBodiesCollideOnlyWithCollisionStateOne) {
    // A box on a vertical slider to the static ground it falls onto: joined
    // with state 0 it falls through the ground, with state 1 it lands.
    for (int state : {0, 1}) {
        WorldTest::TearDown();
        WorldTest::SetUp();
        NewtonBody* ground = makeStaticBox(10, 1, 10, 0, -0.5f, 0);
        NewtonBody* box = makeBox(1, 1, 1, 1, 0, 1.0f, 0);
        NewtonJoint* rail = NewtonConstraintCreateSlider(world, kOrigin, kPinY, box, ground);
        if (state) NewtonJointSetCollisionState(rail, state);
        EXPECT_EQ(NewtonJointGetCollisionState(rail), state);
        step(60);
        if (state == 0) {
            EXPECT_LT(positionY(box), -2.0f) << "no contact between joined bodies";
        } else {
            EXPECT_NEAR(positionY(box), 0.5f, 0.01f) << "the contact holds it";
        }
    }
}

TEST_F(JointLifecycleTest, RecursiveCollisionFiltersBodiesReachedThroughJoints) {
    // Box C hangs on rails from box B, which hangs on rails from the ground:
    // C reaches the ground only through B. By default C lands on it; with
    // joint-recursive collision set, C falls through as B does.
    for (unsigned recursive : {0u, 1u}) {
        WorldTest::TearDown();
        WorldTest::SetUp();
        NewtonBody* ground = makeStaticBox(10, 1, 10, 0, -0.5f, 0);
        NewtonBody* b = makeBox(1, 1, 1, 1, 3, 1, 0);
        NewtonBody* c = makeBox(1, 1, 1, 1, 0, 1, 0);
        NewtonConstraintCreateSlider(world, kOrigin, kPinY, b, ground);
        NewtonConstraintCreateSlider(world, kOrigin, kPinY, c, b);
        NewtonBodySetJointRecursiveCollision(c, recursive);
        EXPECT_EQ(NewtonBodyGetJointRecursiveCollision(c), static_cast<int>(recursive));
        step(60);
        if (recursive) {
            EXPECT_LT(positionY(c), -2.0f);
        } else {
            EXPECT_NEAR(positionY(c), 0.5f, 0.01f);
        }
    }
}

std::vector<NewtonBody*> gDoomed;
unsigned endDuringStep(const NewtonJoint* hinge, NewtonHingeSliderUpdateDesc*) {
    NewtonWorld* world = static_cast<NewtonWorld*>(NewtonJointGetUserData(hinge));
    for (NewtonBody* body : gDoomed) NewtonDestroyBody(world, body);
    gDoomed.clear();
    return 1;
}

TEST_F(JointLifecycleTest, AUserCallbackMayDestroyBodiesAndJointsDuringTheStep) {
    gEnded.clear();
    NewtonBody* door = makeBox(1, 2, 0.1f, 1, 0.5f, 0, 0);
    NewtonBody* other = makeBox(1, 1, 1, 1, 5, 0, 0);
    NewtonJoint* hinge = NewtonConstraintCreateHinge(world, kOrigin, kPinY, door, nullptr);
    NewtonJoint* ball = NewtonConstraintCreateBall(world, kOrigin, other, door);
    NewtonJointSetUserData(hinge, world);
    NewtonJointSetDestructor(hinge, recordEnd);
    NewtonJointSetDestructor(ball, recordEnd);
    NewtonHingeSetUserCallback(hinge, endDuringStep);
    gDoomed = {other, door};
    step(3);
    EXPECT_EQ(gEnded.size(), 2u) << "both joints ended through their destructors, mid-step";
}

TEST_F(JointLifecycleTest, JointFreezesItsBodiesTogetherAndWakesThem) {
    // A pendulum from a static hook comes to rest and freezes; waking the
    // bob wakes nothing else it is joined to that can move, but a frozen
    // chain link is woken through the joint by its moving neighbour.
    NewtonBody* hook = makeStaticBox(0.2f, 0.2f, 0.2f, 0, 0, 0);
    NewtonBody* upper = makeBox(0.2f, 1, 0.2f, 1, 0, -0.5f, 0);
    NewtonBody* lower = makeBox(0.2f, 1, 0.2f, 1, 0, -1.5f, 0);
    NewtonConstraintCreateBall(world, kOrigin, upper, hook);
    const float middle[3] = {0, -1, 0};
    NewtonConstraintCreateBall(world, middle, lower, upper);
    step(60);
    float v[3] = {1, 1, 1};
    NewtonBodyGetVelocity(lower, v);
    EXPECT_EQ(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.0f) << "frozen at rest";
    const float push[3] = {1, 0, 0};
    NewtonBodySetVelocity(upper, push);
    step(1);
    NewtonBodyGetVelocity(lower, v);
    EXPECT_GT(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.0f) << "woken through the joint";
}

int gRejected = 0;
void countRejected(const char*, const char*) { ++gRejected; }

TEST_F(JointLifecycleTest, AJointTornFarApartLeavesTheOtherJointsOfItsWorldFinite) {
    // A body placed near the float limit and hinged to the world: its rows'
    // lever arms overflow, so they act on nothing rather than pushing NaN
    // into the world body that the pendulum beside it hangs from.
    NewtonBody* bob = makeBox(0.2f, 0.2f, 0.2f, 1, 1, 0, 0);
    NewtonConstraintCreateBall(world, kOrigin, bob, nullptr);
    NewtonBody* far = makeBox(1, 1, 1, 1, 0, 0, 0);
    float matrix[16];
    translation(0, 1e38f, 0, matrix);
    NewtonBodySetMatrix(far, matrix);
    const float pinX[3] = {1, 0, 0};
    NewtonConstraintCreateHinge(world, kOrigin, pinX, far, nullptr);
    gRejected = 0;
    NewtonViolationHook previous = NewtonSetRejectedInputHook(countRejected);
    step(30);
    NewtonSetRejectedInputHook(previous);
    EXPECT_EQ(gRejected, 0) << "no motion had to be stopped";
    EXPECT_EQ(NewtonDebugNonFiniteBodyCount(), 0);
    NewtonBodyGetMatrix(bob, matrix);
    const float arm = std::sqrt(matrix[12] * matrix[12] + matrix[13] * matrix[13] + matrix[14] * matrix[14]);
    EXPECT_NEAR(arm, 1.0f, 1e-3f) << "the pendulum keeps its arm";
    EXPECT_LT(matrix[13], -0.5f) << "and swings down";
}

}  // namespace
