// Closed-form motion: free fall, rest, bounce, sliding friction, impulses.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

// Checks a body's motion against results worked out by hand: a test builds one moving body,
// advances the fixture's world with step, then reads velocity and matrix back through the flat
// API. The impulse and ray tests take no step, since their results can be read at once. The bounce
// and slope tests rebuild the world inside a loop, so that one case leaves nothing behind for the
// next. The slope angle is a file-level variable because the force callback receives just the
// body.
class MotionTest : public WorldTest {};

Vec velocityOf(const NewtonBody* body) {
    Vec v;
    NewtonBodyGetVelocity(body, v.v);
    return v;
}

// The bounds widen with time: with g = 10, at step 120 t is 2 s and the exact height 30, so the
// ball may lie up to 10 * 2 / 60 / 2 = 0.167 below it, but not above.
TEST_F(MotionTest, FreeFallFollowsTheClosedForm) {
    // v = -g t exactly; semi-implicit Euler with any sub-step h <= dt puts
    // the body below y0 - g t^2 / 2 by g t h / 2 at most.
    NewtonBody* ball = makeSphere(0.5f, 2.0f, 0, 50, 0);
    const float dt = 1.0f / 60.0f;
    for (int n = 1; n <= 120; ++n) {
        step(1, dt);
        float t = n * dt;
        float exact = 50.0f - gravity * t * t / 2.0f;
        // The tolerance grows with n because rounding errors add up over the steps.
        ASSERT_NEAR(velocityOf(ball).v[1], -gravity * t, 1e-4f * n) << "step " << n;
        ASSERT_LE(positionY(ball), exact + 1e-4f) << "step " << n;
        ASSERT_GE(positionY(ball), exact - gravity * t * dt / 2.0f - 1e-4f) << "step " << n;
    }
}

TEST_F(MotionTest, BoxRestsOnAStaticBoxWithoutDriftOrJitter) {
    // A box 1 high centred at -0.5 has its top at y = 0, so the unit box on it rests with its
    // centre at 0.5.
    makeStaticBox(10, 1, 10, 0, -0.5f, 0);
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    // A frozen body would report no speed and hide the jitter this test looks for.
    NewtonBodySetAutoFreeze(box, 0);
    float maxSpeed = 0.0f;
    for (int i = 0; i < 600; ++i) {
        step(1);
        // The first second is left out so that settling does not count as jitter.
        if (i >= 60) {
            Vec v = velocityOf(box);
            maxSpeed = std::fmax(maxSpeed, std::sqrt(v.v[0] * v.v[0] + v.v[1] * v.v[1] + v.v[2] * v.v[2]));
        }
    }
    float m[16];
    NewtonBodyGetMatrix(box, m);
    EXPECT_NEAR(m[13], 0.5f, 1e-3f) << "height: penetration stays within the slop";
    EXPECT_NEAR(m[12], 0.0f, 1e-4f) << "no drift";
    EXPECT_NEAR(m[14], 0.0f, 1e-4f) << "no drift";
    // m[5] is the y component of the body's y axis, the cosine of its tilt; a turn about the
    // vertical does not show here.
    EXPECT_NEAR(m[5], 1.0f, 1e-5f) << "no tilt";
    EXPECT_LT(maxSpeed, 1e-2f) << "no jitter once settled";
}

// Apex of the first bounce over the drop height is e^2 when nothing else
// takes energy: restitution e of the pair, no damping, fine sub-steps.
TEST_F(MotionTest, BounceHeightRatioIsElasticitySquared) {
    for (float e : {0.3f, 0.6f, 0.9f}) {
        // The framework has already run SetUp, so the old world must go before a new one is made;
        // the last one is left to the framework's own TearDown.
        WorldTest::TearDown();
        WorldTest::SetUp();
        NewtonSetMinimumFrameRate(world, 1000.0f);
        int group = NewtonMaterialGetDefaultGroupID(world);
        NewtonMaterialSetDefaultElasticity(world, group, group, e);
        makeStaticBox(10, 1, 10, 0, -0.5f, 0);
        const float drop = 3.0f;
        NewtonBody* ball = makeSphere(0.5f, 1, 0, 0.5f + drop, 0);
        bool bounced = false;
        float apex = 0.0f;
        for (int i = 0; i < 240; ++i) {
            step(1);
            float vy = velocityOf(ball).v[1];
            if (!bounced && vy > 0.0f) bounced = true;
            if (bounced) {
                // Subtracting the radius measures the gap under the ball, as drop does. For e =
                // 0.6 the apex should be 3 * 0.36 = 1.08.
                apex = std::fmax(apex, positionY(ball) - 0.5f);
                // Falling again means the first apex has passed, so later bounces play no part.
                if (vy < 0.0f) break;
            }
        }
        ASSERT_TRUE(bounced);
        EXPECT_NEAR(apex / drop, e * e, 0.02f) << "elasticity " << e;
    }
}

TEST_F(MotionTest, SlidingBoxDeceleratesAtKineticFrictionTimesGravity) {
    int group = NewtonMaterialGetDefaultGroupID(world);
    NewtonMaterialSetDefaultFriction(world, group, group, 0.6f, 0.3f);
    makeStaticBox(100, 1, 100, 0, -0.5f, 0);
    NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
    // Lets the contact with the floor form before the box is launched.
    step(10);
    float v0[3] = {6.0f, 0.0f, 0.0f};
    NewtonBodySetVelocity(box, v0);
    const float dt = 1.0f / 60.0f;
    step(60, dt);
    // 1 s at 0.3 * 10 m/s^2.
    EXPECT_NEAR(velocityOf(box).v[0], 6.0f - 0.3f * gravity * 1.0f, 0.05f);
    EXPECT_NEAR(velocityOf(box).v[2], 0.0f, 1e-3f);
    step(60, dt);
    // Friction must stop the box without pushing it backwards, so the speed has to stay at zero
    // from then on.
    EXPECT_NEAR(velocityOf(box).v[0], 0.0f, 1e-3f) << "stopped after v0 / (mu g) = 2 s";
}

// Gravity tilted by the slope angle about z: the floor stands for a slope.
float gSlopeAngle = 0.0f;
// Turns the force instead of the floor; its size stays m g, and downhill is +x.
void applySlopeGravity(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    float force[3] = {WorldTest::gravity * mass * std::sin(gSlopeAngle),
                      -WorldTest::gravity * mass * std::cos(gSlopeAngle), 0.0f};
    NewtonBodySetForce(body, force);
}

// Default friction (static 0.9, kinetic 0.5): a box holds on slopes up to
// atan(0.9) = 42 degrees and slides above at g (sin a - 0.5 cos a).
TEST_F(MotionTest, BoxHoldsOnSlopesUpToTheStaticAngleAndSlidesAboveAtTheKineticRate) {
    const float pi = 3.14159265f;
    struct Slope {
        float degrees;
        bool slides;
    };
    // The cases straddle the limit: tan 40 = 0.84 is below 0.9 and holds, tan 45 = 1 is above it
    // and slides.
    for (Slope slope : {Slope{20, false}, Slope{35, false}, Slope{40, false}, Slope{45, true}, Slope{50, true}}) {
        WorldTest::TearDown();
        WorldTest::SetUp();
        gSlopeAngle = slope.degrees * pi / 180.0f;
        makeStaticBox(200, 1, 200, 0, -0.5f, 0);
        NewtonBody* box = makeBox(1, 1, 1, 1, 0, 0.5f, 0);
        NewtonBodySetAutoFreeze(box, 0);
        NewtonBodySetForceAndTorqueCallback(box, applySlopeGravity);
        step(30);
        float v1 = velocityOf(box).v[0];
        float x1;
        {
            float m[16];
            NewtonBodyGetMatrix(box, m);
            x1 = m[12];
        }
        // Sixty steps last 1 s, so v2 - v1 is the acceleration itself: at 45 degrees 10 * (0.707 -
        // 0.354) = 3.54.
        step(60);
        float v2 = velocityOf(box).v[0];
        float m[16];
        NewtonBodyGetMatrix(box, m);
        if (slope.slides) {
            float expected = gravity * (std::sin(gSlopeAngle) - 0.5f * std::cos(gSlopeAngle));
            EXPECT_NEAR(v2 - v1, expected, 0.05f * expected) << slope.degrees << " degrees: acceleration over 1 s";
        } else {
            EXPECT_NEAR(m[12], x1, 1e-3f) << slope.degrees << " degrees: no creep";
            EXPECT_LT(std::fabs(v2), 1e-2f) << slope.degrees << " degrees: at rest";
        }
        EXPECT_NEAR(m[13], 0.5f, 1e-2f) << slope.degrees << " degrees: stays on the slope";
    }
}

TEST_F(MotionTest, ImpulseGivesTheWantedVelocityChangeAtThePoint) {
    gravity = 0.0f;
    // Unequal sides and the tilt below make the inertia differ by direction, so a mistake in
    // rotating it would show up in the point's velocity.
    NewtonBody* box = makeBox(2, 1, 0.5f, 3.0f, 1, 2, 3);
    float matrix[16];
    const float angles[3] = {0.3f, 0.5f, -0.2f};
    NewtonSetEulerAngle(angles, matrix);
    matrix[12] = 1;
    matrix[13] = 2;
    matrix[14] = 3;
    NewtonBodySetMatrix(box, matrix);
    const float dv[3] = {0.5f, -1.0f, 2.0f};
    const float point[3] = {1.7f, 2.2f, 3.1f};
    NewtonAddBodyImpulse(world, box, dv, point);
    float v[3], w[3];
    NewtonBodyGetVelocity(box, v);
    NewtonBodyGetOmega(box, w);
    const float r[3] = {point[0] - 1, point[1] - 2, point[2] - 3};
    // Velocity of a point on a rigid body: v + w x r, with r = (0.7, 0.2, 0.1) from the centre.
    float pointVelocity[3] = {v[0] + w[1] * r[2] - w[2] * r[1], v[1] + w[2] * r[0] - w[0] * r[2],
                              v[2] + w[0] * r[1] - w[1] * r[0]};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pointVelocity[i], dv[i], 1e-4f);
    // Momentum: the impulse j gives m * dv_centre = j.
    const float at[3] = {1, 2, 3};
    NewtonBodySetVelocity(box, dv);
    NewtonBodySetOmega(box, at);
    float zero[3] = {0, 0, 0};
    NewtonBodySetOmega(box, zero);
    // Both velocities start from zero again, so what is read next comes from the second impulse
    // alone.
    NewtonBodySetVelocity(box, zero);
    NewtonAddBodyImpulse(world, box, dv, at);
    NewtonBodyGetVelocity(box, v);
    NewtonBodyGetOmega(box, w);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i], dv[i], 1e-5f) << "at the centre only the velocity changes";
        EXPECT_NEAR(w[i], 0.0f, 1e-5f);
    }
}

TEST_F(MotionTest, RayHitsABoxFaceAtTheExpectedParameterAndNormal) {
    NewtonBody* box = makeStaticBox(2, 2, 2, 5, 0, 0);
    const float p0[3] = {0, 0.5f, 0.25f}, p1[3] = {10, 0.5f, 0.25f};
    float normal[3] = {};
    // The near face is at x = 4 on a segment from 0 to 10, hence 0.4; its outward normal points
    // back at the start.
    EXPECT_NEAR(NewtonBodyRayIntersect(box, p0, p1, normal), 0.4f, 1e-5f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-5f);
    EXPECT_NEAR(normal[1], 0.0f, 1e-5f);
    const float miss0[3] = {0, 3, 0}, miss1[3] = {10, 3, 0};
    // A miss is reported as a parameter above 1; this ray passes at y = 3, over the top face at y
    // = 1.
    EXPECT_GT(NewtonBodyRayIntersect(box, miss0, miss1, normal), 1.0f);
    const float shortEnd[3] = {3.9f, 0.5f, 0.25f};
    // The end at 3.9 lies just before the face at 4, which the extended line would reach at 4 /
    // 3.9 = 1.026.
    EXPECT_GT(NewtonBodyRayIntersect(box, p0, shortEnd, normal), 1.0f) << "the segment stops short";
}

}  // namespace
