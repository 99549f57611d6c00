// Free rotation of an asymmetric box: without torque its angular momentum
// L = R I R^T w is constant in the world while w precesses, and a spin about
// the intermediate principal axis is unstable and flips over.
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/body.h"
#include "engine_test_support.h"

using namespace engine_test;

namespace {

class RotationTest : public WorldTest {
protected:
    // A 1 x 2 x 3 box of mass 12: principal moments (13, 10, 5), so y is the
    // intermediate axis.
    NewtonBody* spinningBox(float wx, float wy, float wz) {
        gravity = 0.0f;
        NewtonBody* box = makeBox(1, 2, 3, 12.0f, 0, 0, 0);
        const float omega[3] = {wx, wy, wz};
        NewtonBodySetOmega(box, omega);
        NewtonBodySetAutoFreeze(box, 0);
        return box;
    }
    static Vec momentum(const NewtonBody* body) {
        float m[16], w[3], mass, inertia[3];
        NewtonBodyGetMatrix(body, m);
        NewtonBodyGetOmega(body, w);
        NewtonBodyGetMassMatrix(body, &mass, &inertia[0], &inertia[1], &inertia[2]);
        Vec l;
        for (int axis = 0; axis < 3; ++axis) {
            const float* e = m + 4 * axis;  // row vectors: row i is body axis i
            float along = inertia[axis] * (w[0] * e[0] + w[1] * e[1] + w[2] * e[2]);
            for (int i = 0; i < 3; ++i) l.v[i] += along * e[i];
        }
        return l;
    }
    static float length(const Vec& a) { return std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]); }
};

TEST_F(RotationTest, AngularMomentumKeepsItsLengthAndDirectionWhileOmegaPrecesses) {
    NewtonBody* box = spinningBox(1, 2, 3);
    const Vec l0 = momentum(box);
    const float size = length(l0);
    float w0[3], w[3];
    NewtonBodyGetOmega(box, w0);
    float widest = 1.0f;  // smallest cosine between w and its start
    for (int n = 1; n <= 600; ++n) {
        step(1);
        Vec l = momentum(box);
        Vec error;
        for (int i = 0; i < 3; ++i) error.v[i] = l.v[i] - l0.v[i];
        // |L - L0| below 1% of |L0| bounds both the length and the direction.
        ASSERT_LT(length(error), 0.01f * size) << "step " << n;
        NewtonBodyGetOmega(box, w);
        float c = (w[0] * w0[0] + w[1] * w0[1] + w[2] * w0[2]) /
                  (std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) *
                   std::sqrt(w0[0] * w0[0] + w0[1] * w0[1] + w0[2] * w0[2]));
        widest = std::fmin(widest, c);
    }
    EXPECT_LT(widest, 0.9f) << "w precesses about the fixed L";
}

TEST_F(RotationTest, SpinAboutTheIntermediateAxisFlipsAtTheLinearGrowthRate) {
    // About y at w with a small disturbance e about x and z, the disturbance
    // grows as exp(lambda t), lambda = w sqrt((Ix - Iy)(Iy - Iz) / (Ix Iz)),
    // so the axis is halfway over (perpendicular to L) near ln(w / e) / lambda.
    const float w = 3.0f, e = 0.01f;
    NewtonBody* box = spinningBox(e, w, e);
    const Vec l0 = momentum(box);
    const float size = length(l0);
    const float lambda = w * std::sqrt((13.0f - 10.0f) * (10.0f - 5.0f) / (13.0f * 5.0f));
    const float expected = std::log(w / e) / lambda;
    float halfway = -1.0f, lowest = 1.0f;
    for (int n = 1; n <= 600; ++n) {
        step(1);
        float m[16];
        NewtonBodyGetMatrix(box, m);
        float along = (m[4] * l0.v[0] + m[5] * l0.v[1] + m[6] * l0.v[2]) / size;
        if (along < 0.0f && halfway < 0.0f) halfway = n / 60.0f;
        lowest = std::fmin(lowest, along);
    }
    EXPECT_LT(lowest, -0.95f) << "the y axis turns over to point against L";
    EXPECT_NEAR(halfway, expected, 0.15f * expected);
}

// A thin box spinning about a cross axis, turned by its contacts about
// another axis within the step: taken from L through that turn, w moves onto
// the weak long axis with up to Iy / Ix = 8.5 times the energy per radian
// squared. A held body keeps its energy from rising; a free one keeps L.
TEST(HeldRotation, ATurnByContactsAddsNoEnergyWhileAFreeTurnKeepsL) {
    using engine::Vec3;
    const Vec3 spin{0, 2, 0}, contactTurn{0, 0, 0.3f};
    for (bool held : {true, false}) {
        engine::Body body;
        engine::setBodyMassMatrix(body, 1.0f, Vec3{0.0017f, 0.0142f, 0.0142f});
        const Vec3 momentum = body.rotation * engine::mul(body.inertia, engine::mulT(body.rotation, spin));
        const float energy = engine::dot(spin, momentum);
        ASSERT_TRUE(engine::moveBody(body, Vec3{}, spin, Vec3{}, contactTurn, held));
        const Vec3 after = body.rotation * engine::mul(body.inertia, engine::mulT(body.rotation, body.omega));
        if (held) {
            EXPECT_LE(engine::dot(body.omega, after), energy * 1.0001f);
        } else {
            EXPECT_NEAR(engine::length(after - momentum), 0.0f, 1e-5f * engine::length(momentum));
            EXPECT_GT(engine::dot(body.omega, after), 1.5f * energy) << "the energy the held body is spared";
        }
    }
}

}  // namespace
