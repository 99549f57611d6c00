// Handle validation: null, dead and foreign handles are refused, reported
// once each, and never reach the core.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

class HandleTest : public WorldTest {};

TEST_F(HandleTest, NullDeadAndForeignBodiesAreRefusedAndReported) {
    NewtonBody* dead = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonDestroyBody(world, dead);
    // Made after the other body was destroyed, so a dead handle that wrongly reached a living body
    // could show up in this one's user data at the end.
    NewtonBody* live = makeBox(1, 1, 1, 1, 0, 5, 0);
    NewtonCollision* shape = NewtonCreateSphere(world, 1.0f, nullptr);
    // A live handle of another kind: the cast satisfies the compiler, so the check has to happen
    // at run time.
    const NewtonBody* notABody = reinterpret_cast<const NewtonBody*>(shape);
    const NewtonBody* worldAsBody = reinterpret_cast<const NewtonBody*>(world);

    struct Case {
        const char* name;
        const NewtonBody* body;
    };
    const Case cases[] = {{"null", nullptr}, {"dead", dead}, {"collision", notABody}, {"world", worldAsBody}};
    for (const Case& c : cases) {
        ScopedViolationCapture capture;
        NewtonBodySetUserData(c.body, this);
        EXPECT_EQ(NewtonBodyGetUserData(c.body), nullptr) << c.name;
        // Starts as zeros because a body's matrix has 1 in its last element, so a zero there shows
        // that it was not filled in.
        float m[16] = {};
        NewtonBodyGetMatrix(c.body, m);
        EXPECT_EQ(m[15], 0.0f) << c.name << ": nothing written";
        EXPECT_EQ(NewtonBodyGetMaterialGroupID(c.body), 0) << c.name;
        NewtonDestroyBody(world, c.body);
        // Five calls were made with the bad handle, and each is reported once.
        EXPECT_EQ(capture.count(), 5) << c.name;
    }
    EXPECT_EQ(NewtonBodyGetUserData(live), nullptr);
    NewtonReleaseCollision(world, shape);
}

TEST_F(HandleTest, ADeadHandleNeverNamesTheBodyMadeAfterIt) {
    // Slots are reused only after many others have been freed, and then
    // with a new generation.
    NewtonBody* first = makeBox(1, 1, 1, 1, 0, 0, 0);
    NewtonDestroyBody(world, first);
    // Each round frees a slot and takes one again, giving the old handle 600 chances to come back.
    for (int i = 0; i < 600; ++i) {
        NewtonBody* b = makeBox(1, 1, 1, 1, 0, 0, 0);
        ASSERT_NE(b, first);
        NewtonDestroyBody(world, b);
    }
    ScopedViolationCapture capture;
    NewtonBodySetUserData(first, this);
    EXPECT_EQ(capture.count(), 1);
}

TEST_F(HandleTest, BodiesAndCollisionsOfAnotherWorldAreForeign) {
    NewtonWorld* other = NewtonCreate(nullptr, nullptr);
    NewtonCollision* otherShape = NewtonCreateBox(other, 1, 1, 1, nullptr);
    NewtonBody* otherBody = NewtonCreateBody(other, otherShape);
    NewtonBody* mine = makeBox(1, 1, 1, 1, 0, 0, 0);
    {
        ScopedViolationCapture capture;
        // The first world is asked to use, destroy or release things of the second. All of these
        // handles are alive, so only their world can be the reason for refusal.
        // NewtonBodySetCollision takes no world and has to compare the body with the shape.
        EXPECT_EQ(NewtonCreateBody(world, otherShape), nullptr);
        NewtonDestroyBody(world, otherBody);
        NewtonBodySetCollision(mine, otherShape);
        NewtonReleaseCollision(world, otherShape);
        float dv[3] = {1, 0, 0}, p[3] = {0, 0, 0};
        NewtonAddBodyImpulse(world, otherBody, dv, p);
        EXPECT_EQ(capture.count(), 5);
    }
    EXPECT_EQ(NewtonBodyGetUserData(otherBody), nullptr) << "still alive in its own world";
    NewtonReleaseCollision(other, otherShape);
    NewtonDestroy(other);
    ScopedViolationCapture capture;
    NewtonBodySetUserData(otherBody, nullptr);
    // The destroyed world's own handle is refused in the same way as its body's.
    NewtonUpdate(other, 0.01f);
    EXPECT_EQ(capture.count(), 2) << "the other world and its body died together";
}

TEST_F(HandleTest, CollisionHandleLivesWhileTheCallerOrABodyHoldsIt) {
    NewtonCollision* shape = NewtonCreateBox(world, 1, 2, 3, nullptr);
    NewtonBody* body = NewtonCreateBody(world, shape);
    // Gives up the caller's reference only; the body holds its own.
    NewtonReleaseCollision(world, shape);
    EXPECT_EQ(NewtonBodyGetCollision(body), shape);
    NewtonBody* second = NewtonCreateBody(world, shape);
    EXPECT_NE(second, nullptr) << "the body's reference keeps the handle alive";
    {
        ScopedViolationCapture capture;
        // The caller has no reference left to give up. If this took one from the bodies, the shape
        // could die while they still use it.
        NewtonReleaseCollision(world, shape);
        EXPECT_EQ(capture.count(), 1) << "a second release by the caller is refused";
    }
    NewtonDestroyBody(world, body);
    NewtonDestroyBody(world, second);
    ScopedViolationCapture capture;
    EXPECT_EQ(NewtonCreateBody(world, shape), nullptr);
    EXPECT_EQ(capture.count(), 1) << "with the last body gone the collision is dead";
}

TEST_F(HandleTest, CallsThatNeedAStepOrACallbackAreRefusedOutsideThem) {
    NewtonBody* body = makeBox(1, 1, 1, 1, 0, 0, 0);
    float v[3] = {1, 2, 3};
    ScopedViolationCapture capture;
    // The body is alive, so the refusal comes from calling outside its force callback.
    NewtonBodySetForce(body, v);
    NewtonBodySetTorque(body, v);
    float plane[3] = {0, 1, 0};
    NewtonBodyAddBuoyancyForce(body, 1, 0, 0, plane, nullptr, nullptr);
    // A refused query still returns a defined value, zero.
    EXPECT_EQ(NewtonMaterialGetContactNormalSpeed(nullptr, nullptr), 0.0f);
    float p[3], n[3];
    NewtonMaterialGetContactPositionAndNormal(nullptr, p, n);
    // Two force setters, the buoyancy call and two contact queries, one report each.
    EXPECT_EQ(capture.count(), 5);
}

}  // namespace
