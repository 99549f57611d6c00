// Joints against closed forms: a pendulum's period, limits held by the stop
// helpers, a motor's constant acceleration, the up-vector and the ball cone,
// a hanging chain; and the joint lifecycle: destruction with a body,
// destructors, the violation hook for dead and foreign joints.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "joints/joint_rows.h"

using namespace engine_test;

namespace {

constexpr float kPi = 3.14159265f;

class JointTest : public WorldTest {};

Vec positionOf(const NewtonBody* body) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    return Vec{{m[12], m[13], m[14]}};
}

// Matrix row i (a body axis in world space).
Vec axisOf(const NewtonBody* body, int i) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    return Vec{{m[4 * i], m[4 * i + 1], m[4 * i + 2]}};
}

float distance(const Vec& a, const Vec& b) {
    float dx = a.v[0] - b.v[0], dy = a.v[1] - b.v[1], dz = a.v[2] - b.v[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// World point of a body's local point.
Vec pointOf(const NewtonBody* body, float x, float y, float z) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    return Vec{{m[12] + x * m[0] + y * m[4] + z * m[8], m[13] + x * m[1] + y * m[5] + z * m[9],
                m[14] + x * m[2] + y * m[6] + z * m[10]}};
}

TEST_F(JointTest, PendulumPeriodIsTwoPiRootLOverG) {
    // A small, heavy bob (inertia tiny against m L^2) on a ball joint 2 m
    // above it, released 5 degrees out: period 2 pi sqrt(L/g) (1 + theta^2/16).
    const float length = 2.0f, theta = 5.0f * kPi / 180.0f;
    NewtonBody* bob = makeSphere(0.05f, 1.0f, length * std::sin(theta), -length * std::cos(theta), 0);
    NewtonBodySetAutoFreeze(bob, 0);
    const float pivot[3] = {0, 0, 0};
    ASSERT_NE(NewtonConstraintCreateBall(world, pivot, bob, nullptr), nullptr);
    const float dt = 1.0f / 600.0f;
    std::vector<float> crossings;  // times x goes from + to -
    float lastX = positionOf(bob).v[0];
    for (int i = 1; i <= 6000 && crossings.size() < 4; ++i) {
        step(1, dt);
        float x = positionOf(bob).v[0];
        if (lastX > 0.0f && x <= 0.0f) crossings.push_back((i - 1 + lastX / (lastX - x)) * dt);
        lastX = x;
    }
    ASSERT_EQ(crossings.size(), 4u);
    float period = (crossings[3] - crossings[0]) / 3.0f;
    float exact = 2.0f * kPi * std::sqrt(length / gravity) * (1.0f + theta * theta / 16.0f);
    EXPECT_NEAR(period, exact, 0.01f * exact);
    EXPECT_NEAR(distance(positionOf(bob), Vec{}), length, 1e-3f) << "the rod keeps its length";
}

// Limits and motor as a user writes them with the stop helpers.
struct HingeDrive {
    float motor = 0.0f;
    bool limits = false;
    float minAngle = 0.0f, maxAngle = 0.0f;
};
HingeDrive gHinge;

unsigned driveHinge(const NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc) {
    unsigned result = 0;
    if (gHinge.motor != 0.0f) {
        desc->accel = gHinge.motor;
        result = 1;
    }
    if (gHinge.limits) {
        float a = NewtonHingeGetJointAngle(hinge);
        if (a > gHinge.maxAngle) {
            desc->accel = NewtonHingeCalculateStopAlpha(hinge, desc, gHinge.maxAngle);
            result = 1;
        } else if (a < gHinge.minAngle) {
            desc->accel = NewtonHingeCalculateStopAlpha(hinge, desc, gHinge.minAngle);
            result = 1;
        }
    }
    return result;
}


TEST_F(JointTest, HingeMotorAcceleratesAtItsWrittenRate) {
    // A door about the vertical axis; gravity acts across the pin only.
    NewtonBody* door = makeBox(1, 2, 0.1f, 5, 0.5f, 0, 0);
    NewtonBodySetAutoFreeze(door, 0);
    const float pivot[3] = {0, 0, 0}, pin[3] = {0, 1, 0};
    NewtonJoint* hinge = NewtonConstraintCreateHinge(world, pivot, pin, door, nullptr);
    gHinge = HingeDrive{5.0f, false, 0, 0};
    NewtonHingeSetUserCallback(hinge, driveHinge);
    const float dt = 1.0f / 60.0f;
    for (int n = 1; n <= 60; ++n) {
        step(1, dt);
        ASSERT_NEAR(NewtonHingeGetJointOmega(hinge), 5.0f * n * dt, 1e-3f * n) << "step " << n;
    }
    // angle = a t^2 / 2, continuous past pi; the explicit steps lead by a t dt / 2.
    float t = 1.0f;
    EXPECT_NEAR(NewtonHingeGetJointAngle(hinge), 2.5f * t * t, 5.0f * t * dt);
    EXPECT_NEAR(distance(pointOf(door, -0.5f, 0, 0), Vec{}), 0.0f, 1e-3f) << "the pivot holds";
}

TEST_F(JointTest, AFastWheelKeepsItsAxleAndItsPivot) {
    // A flat, lopsided wheel (a box, inertia unequal across the axle) spun
    // up to 100 rad/s on a horizontal axle, gravity pulling across it.
    NewtonBody* wheel = makeBox(1.0f, 0.6f, 0.1f, 2, 0, 0, 0);
    NewtonBodySetAutoFreeze(wheel, 0);
    const float pivot[3] = {0, 0, 0}, axle[3] = {0, 0, 1};
    NewtonJoint* hinge = NewtonConstraintCreateHinge(world, pivot, axle, wheel, nullptr);
    gHinge = HingeDrive{50.0f, false, 0, 0};
    NewtonHingeSetUserCallback(hinge, driveHinge);
    float drift = 0.0f, tilt = 0.0f;
    for (int i = 0; i < 120; ++i) {
        step(1);
        drift = std::fmax(drift, distance(positionOf(wheel), Vec{}));
        tilt = std::fmax(tilt, std::fabs(axisOf(wheel, 2).v[0]) + std::fabs(axisOf(wheel, 2).v[1]));
    }
    EXPECT_NEAR(NewtonHingeGetJointOmega(hinge), 100.0f, 0.1f);
    EXPECT_LT(drift, 1e-3f) << "the pivot holds";
    EXPECT_LT(tilt, 1e-3f) << "the axle stays on the pin";
}

TEST_F(JointTest, HingeLimitsHoldAgainstTheMotor) {
    // The callback stops the hinge only once past a limit, so it first
    // overshoots by at most one step at the speed it arrives with,
    // sqrt(2 a limit) dt; then it is held within 1 degree.
    for (float motor : {20.0f, -20.0f}) {
        WorldTest::TearDown();
        WorldTest::SetUp();
        NewtonBody* door = makeBox(1, 2, 0.1f, 5, 0.5f, 0, 0);
        NewtonBodySetAutoFreeze(door, 0);
        const float pivot[3] = {0, 0, 0}, pin[3] = {0, 1, 0};
        NewtonJoint* hinge = NewtonConstraintCreateHinge(world, pivot, pin, door, nullptr);
        const float limit = 45.0f * kPi / 180.0f, dt = 1.0f / 60.0f;
        gHinge = HingeDrive{motor, true, -limit, limit};
        NewtonHingeSetUserCallback(hinge, driveHinge);
        float overshoot = 0.0f, held = 0.0f;
        for (int i = 0; i < 180; ++i) {
            step(1, dt);
            float error = std::fabs(NewtonHingeGetJointAngle(hinge)) - limit;
            overshoot = std::fmax(overshoot, error);
            if (i >= 60) held = std::fmax(held, std::fabs(error));
        }
        EXPECT_LE(overshoot, std::sqrt(2.0f * std::fabs(motor) * limit) * dt) << "motor " << motor;
        EXPECT_LT(held, 1.0f * kPi / 180.0f) << "motor " << motor;
        EXPECT_GT(NewtonHingeGetJointAngle(hinge) * motor, 0.0f) << "at the limit the motor pushes to";
    }
}

struct SliderDrive {
    float motor, minPos, maxPos;
};
SliderDrive gSlider;

unsigned driveSlider(const NewtonJoint* slider, NewtonHingeSliderUpdateDesc* desc) {
    desc->accel = gSlider.motor;
    float p = NewtonSliderGetJointPosit(slider);
    if (p > gSlider.maxPos) desc->accel = NewtonSliderCalculateStopAccel(slider, desc, gSlider.maxPos);
    if (p < gSlider.minPos) desc->accel = NewtonSliderCalculateStopAccel(slider, desc, gSlider.minPos);
    return 1;
}

TEST_F(JointTest, SliderRunsAtItsMotorRateAndStopsAtItsLimit) {
    // A horizontal rail: gravity acts across it, the motor along it; the
    // stop holds within 1 mm and the rail carries the weight.
    NewtonBody* block = makeBox(0.5f, 0.5f, 0.5f, 2, 0, 0, 0);
    NewtonBodySetAutoFreeze(block, 0);
    const float pivot[3] = {0, 0, 0}, pin[3] = {1, 0, 0};
    NewtonJoint* slider = NewtonConstraintCreateSlider(world, pivot, pin, block, nullptr);
    const float motor = 3.0f, dt = 1.0f / 60.0f;
    gSlider = SliderDrive{motor, -1.0f, 1.0f};
    NewtonSliderSetUserCallback(slider, driveSlider);
    step(30, dt);
    float t = 0.5f;
    EXPECT_NEAR(NewtonSliderGetJointVeloc(slider), motor * t, 1e-3f);
    EXPECT_NEAR(NewtonSliderGetJointPosit(slider), motor * t * t / 2.0f, motor * t * dt);
    float held = 0.0f;
    for (int i = 0; i < 120; ++i) {
        step(1);
        if (i >= 60) held = std::fmax(held, std::fabs(NewtonSliderGetJointPosit(slider) - 1.0f));
    }
    // At the limit exactly the strict test lets the motor act for one step,
    // a dt^2 beyond; the next step's stop takes it back.
    EXPECT_LE(held, motor * dt * dt + 1e-5f);
    EXPECT_LT(held, 1e-3f);
    Vec x = axisOf(block, 0);
    EXPECT_NEAR(x.v[0], 1.0f, 1e-4f) << "no rotation";
    EXPECT_NEAR(positionOf(block).v[1], 0.0f, 1e-3f) << "no motion across the pin";
    Vec force;
    NewtonSliderGetJointForce(slider, force.v);
    EXPECT_NEAR(force.v[1], 2.0f * gravity, 0.05f * gravity) << "the rail carries the weight";
}

struct CorkscrewDrive {
    float linear, angular;
};
CorkscrewDrive gCorkscrew;

unsigned driveCorkscrew(const NewtonJoint*, NewtonHingeSliderUpdateDesc* desc) {
    desc[0].accel = gCorkscrew.linear;
    desc[1].accel = gCorkscrew.angular;
    return 3;
}

TEST_F(JointTest, CorkscrewAdvancesAndTurnsAtItsTwoMotorValues) {
    gravity = 0.0f;
    NewtonBody* nut = makeBox(0.4f, 0.4f, 0.4f, 1, 0, 0, 0);
    NewtonBodySetAutoFreeze(nut, 0);
    const float pivot[3] = {0, 0, 0}, pin[3] = {1, 0, 0};
    NewtonJoint* screw = NewtonConstraintCreateCorkscrew(world, pivot, pin, nut, nullptr);
    gCorkscrew = CorkscrewDrive{2.0f, 3.0f};
    NewtonCorkscrewSetUserCallback(screw, driveCorkscrew);
    step(60);
    EXPECT_NEAR(NewtonCorkscrewGetJointVeloc(screw), 2.0f, 2e-3f);
    EXPECT_NEAR(NewtonCorkscrewGetJointOmega(screw), 3.0f, 3e-3f);
    EXPECT_NEAR(NewtonCorkscrewGetJointPosit(screw), 1.0f, 2.0f / 60.0f);
    EXPECT_NEAR(NewtonCorkscrewGetJointAngle(screw), 1.5f, 3.0f / 60.0f);
    Vec p = positionOf(nut);
    EXPECT_NEAR(p.v[1], 0.0f, 1e-4f);
    EXPECT_NEAR(p.v[2], 0.0f, 1e-4f);
    Vec x = axisOf(nut, 0);
    EXPECT_NEAR(x.v[0], 1.0f, 1e-4f) << "the axis stays on the pin";
}

TEST_F(JointTest, UpVectorKeepsTheAxisOnItsPinUnderASidePush) {
    makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    NewtonBody* post = makeBox(0.2f, 2, 0.2f, 1, 0, 1.0f, 0);
    NewtonBodySetAutoFreeze(post, 0);
    const float pin[3] = {0, 1, 0};
    NewtonJoint* up = NewtonConstraintCreateUpVector(world, pin, post);
    const float push[3] = {2.0f, 0, 0}, top[3] = {0, 1.9f, 0};
    float worst = 0.0f;
    for (int i = 0; i < 120; ++i) {
        if (i % 10 == 0) NewtonAddBodyImpulse(world, post, push, top);
        step(1);
        Vec y = axisOf(post, 1);
        worst = std::fmax(worst, std::acos(std::fmin(1.0f, y.v[1])));
    }
    EXPECT_LT(worst, 1.0f * kPi / 180.0f);
    float read[3];
    NewtonUpVectorGetPin(up, read);
    EXPECT_EQ(read[1], 1.0f);
}

TEST_F(JointTest, BallConeLimitHoldsThirtyDegrees) {
    // A rod hanging from a ball joint, kicked sideways hard.
    NewtonBody* rod = makeBox(0.1f, 1, 0.1f, 1, 0, -0.5f, 0);
    NewtonBodySetAutoFreeze(rod, 0);
    const float pivot[3] = {0, 0, 0}, down[3] = {0, -1, 0};
    NewtonJoint* ball = NewtonConstraintCreateBall(world, pivot, rod, nullptr);
    const float cone = 30.0f * kPi / 180.0f;
    NewtonBallSetConeLimits(ball, down, cone, 0.0f);
    const float kick[3] = {6.0f, 0, 3.0f}, tip[3] = {0, -1.0f, 0};
    NewtonAddBodyImpulse(world, rod, kick, tip);
    float widest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        step(1);
        Vec y = axisOf(rod, 1);
        widest = std::fmax(widest, std::acos(std::fmin(1.0f, y.v[1])));
    }
    EXPECT_NEAR(widest, cone, 1.0f * kPi / 180.0f) << "reaches the cone and stops there";
    EXPECT_NEAR(distance(pointOf(rod, 0, 0.5f, 0), Vec{}), 0.0f, 1e-3f);
}

// The twist of a ball joint is measured after the shortest swing from the
// parent's pin to the child's, so a pure swing does not twist (however far:
// a rag doll's shoulder swings 80 degrees), and its axis is the exact rate:
// d(twist)/dt = (omegaChild - omegaParent) . axis, checked against the
// twist's change over a small turn about each world axis.
TEST(BallTwist, APureSwingDoesNotTwistAndTheAxisIsTheTwistsRate) {
    using engine::Vec3;
    auto turn = [](const Vec3& v, Vec3 axis, float angle) {
        axis = engine::normalize(axis);
        return v * std::cos(angle) + engine::cross(axis, v) * std::sin(angle) +
               axis * (engine::dot(axis, v) * (1.0f - std::cos(angle)));
    };
    const Vec3 pin{1, 0, 0}, reference{0, 1, 0};
    const Vec3 swingAxes[] = {{0, 0, 1}, {0, 1, 1}, {0, -1, 0.3f}};
    for (const Vec3& swingAxis : swingAxes) {
        for (float swing : {0.3f, 1.4f}) {
            for (float twistAngle : {0.0f, 0.2f}) {
                // Twist about the pin first, then swing: the child's frame.
                auto child = [&](const Vec3& v) { return turn(turn(v, pin, twistAngle), swingAxis, swing); };
                engine::BallTwist twist;
                ASSERT_TRUE(engine::ballTwist(pin, reference, child(pin), child(reference), twist));
                EXPECT_NEAR(twist.angle(), twistAngle, 1e-4f) << "swing " << swing;
                const float h = 1e-3f;
                for (int k = 0; k < 3; ++k) {
                    Vec3 w{k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
                    engine::BallTwist moved;
                    ASSERT_TRUE(engine::ballTwist(pin, reference, turn(child(pin), w, h), turn(child(reference), w, h), moved));
                    EXPECT_NEAR((moved.angle() - twist.angle()) / h, twist.axis[k], 0.01f) << "axis " << k;
                }
            }
        }
    }
}

TEST_F(JointTest, LightBobsOnDifferentStaticHooksKeepTheirArms) {
    // Static bodies share the solver's immovable slot, yet each joint is
    // held to its own hook. The bobs are small balls held 1 m from their
    // centres, released level: the arm turns almost for free against the
    // pull along it, which a stale effective mass would overshoot.
    std::vector<NewtonBody*> bobs;
    for (int k = 0; k < 3; ++k) {
        float x = 4.0f * k;
        NewtonBody* hook = makeStaticBox(0.2f, 0.2f, 0.2f, x, 5, 0);
        NewtonBody* bob = makeSphere(0.1f, 1, x + 1, 5, 0);
        NewtonBodySetAutoFreeze(bob, 0);
        const float pivot[3] = {x, 5, 0};
        NewtonConstraintCreateBall(world, pivot, bob, hook);
        bobs.push_back(bob);
    }
    for (int i = 0; i < 120; ++i) {
        step(1);
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(distance(positionOf(bobs[k]), Vec{{4.0f * k, 5, 0}}), 1.0f, 1e-3f) << "bob " << k;
        }
    }
}

TEST_F(JointTest, TwentyLinkChainHangsTogetherAndComesToRest) {
    // Links 1 m long along x from a static hook, released horizontal.
    NewtonBody* hook = makeStaticBox(0.2f, 0.2f, 0.2f, 0, 0, 0);
    std::vector<NewtonBody*> links;
    NewtonBody* parent = hook;
    for (int n = 0; n < 20; ++n) {
        NewtonBody* link = makeBox(1.0f, 0.2f, 0.2f, 1, n + 0.5f, 0, 0);
        NewtonBodySetLinearDamping(link, 1.0f);
        const float damping[3] = {1.0f, 1.0f, 1.0f};
        NewtonBodySetAngularDamping(link, damping);
        const float pivot[3] = {static_cast<float>(n), 0, 0};
        NewtonConstraintCreateBall(world, pivot, link, parent);
        links.push_back(link);
        parent = link;
    }
    auto widestGap = [&]() {
        float gap = distance(pointOf(links[0], -0.5f, 0, 0), Vec{});
        for (int n = 1; n < 20; ++n) {
            gap = std::fmax(gap, distance(pointOf(links[n - 1], 0.5f, 0, 0), pointOf(links[n], -0.5f, 0, 0)));
        }
        return gap;
    };
    float falling = 0.0f, hanging = 0.0f;
    for (int i = 0; i < 1200; ++i) {
        step(1);
        (i < 180 ? falling : hanging) = std::fmax(i < 180 ? falling : hanging, widestGap());
    }
    EXPECT_LT(falling, 2e-3f) << "the first three seconds, the chain whipping down";
    EXPECT_LT(hanging, 1e-3f) << "links within 1 mm once hanging";
    for (NewtonBody* link : links) {
        float v[3];
        NewtonBodyGetVelocity(link, v);
        EXPECT_EQ(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.0f) << "at rest: frozen";
    }
    EXPECT_NEAR(positionOf(links[19]).v[1], -19.5f, 0.01f) << "hangs down";
}

}  // namespace
