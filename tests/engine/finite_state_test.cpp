// The pieces that keep a body's state finite: mass bounds, the clamps, the
// scaled inverse and the refusal of a non-finite motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/settings.h"
#include "dynamics/body.h"

namespace {

using namespace engine;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(FiniteState, MassesAndInertiasAreKeptWithinTheirBounds) {
    struct Case {
        float mass, inertia, expectedMass, expectedInertia;
    };
    const Case cases[] = {{1.4e-45f, 1e-30f, kMinBodyMass, kMinBodyInertia},
                          {3e38f, 3e38f, kMaxBodyMass, kMaxBodyInertia},
                          {2.0f, 0.5f, 2.0f, 0.5f}};
    for (const Case& c : cases) {
        Body body;
        setBodyMassMatrix(body, c.mass, Vec3{c.inertia, c.inertia, 0.0f});
        EXPECT_EQ(body.mass, c.expectedMass);
        EXPECT_FLOAT_EQ(body.invMass, 1.0f / c.expectedMass);
        EXPECT_FLOAT_EQ(body.invInertia.x, 1.0f / c.expectedInertia);
        // An axis given no inertia still does not rotate.
        EXPECT_EQ(body.invInertia.z, 0.0f);
    }
    Body body;
    setBodyMassMatrix(body, 0.0f, Vec3{1, 1, 1});
    EXPECT_TRUE(body.isStatic());
}

TEST(FiniteState, ClampLengthKeepsTheDirectionAndMakesAnythingFinite) {
    Vec3 longOne = clampLength(Vec3{3e38f, 0.0f, -3e38f}, 1e25f);
    EXPECT_FLOAT_EQ(longOne.x, 1e25f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(longOne.z, -1e25f / std::sqrt(2.0f));
    Vec3 odd = clampLength(Vec3{kNaN, kInf, 0.0f}, 10.0f);
    EXPECT_EQ(odd.x, 0.0f);
    EXPECT_EQ(odd.y, 10.0f);
    Vec3 shortOne = clampLength(Vec3{1.0f, 2.0f, 3.0f}, 10.0f);
    EXPECT_EQ(shortOne.y, 2.0f);
}

// A determinant that overflows used to make the inverse zero (or NaN).
TEST(FiniteState, InverseOfAMatrixWithHugeEntries) {
    Mat33 m{Vec3{1e30f, 0, 0}, Vec3{0, 2e30f, 0}, Vec3{0, 1e30f, 4e30f}};
    Mat33 inv = inverse(m);
    Mat33 product = inv * m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.column(i)[j], i == j ? 1.0f : 0.0f, 1e-6f);
    }
    Mat33 singular{Vec3{1e30f, 0, 0}, Vec3{1e30f, 0, 0}, Vec3{0, 0, 1}};
    EXPECT_EQ(inverse(singular).c0.x, 0.0f);
}

TEST(FiniteState, NormalizeOfAVectorWhoseSquareOverflows) {
    Vec3 n = normalize(Vec3{3e38f, 3e38f, 0.0f});
    EXPECT_FLOAT_EQ(n.x, 1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(n.y, 1.0f / std::sqrt(2.0f));
    EXPECT_EQ(normalize(Vec3{kInf, 0.0f, 0.0f}).x, 0.0f);
}

// A solved motion that is not finite is not taken: the body keeps its
// placement and stops.
TEST(FiniteState, NonFiniteMotionLeavesTheBodyInPlaceAtRest) {
    Body body;
    setBodyMassMatrix(body, 1.0f, Vec3{1, 1, 1});
    body.position = Vec3{1, 2, 3};
    body.velocity = Vec3{4, 0, 0};
    EXPECT_FALSE(moveBody(body, Vec3{kNaN, 0, 0}, Vec3{}, Vec3{kNaN, 0, 0}, Vec3{0, 1, 0}, false));
    EXPECT_EQ(body.position.x, 1.0f);
    EXPECT_EQ(body.rotation.c0.x, 1.0f);
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_TRUE(moveBody(body, Vec3{1, 0, 0}, Vec3{}, Vec3{0.5f, 0, 0}, Vec3{}, false));
    EXPECT_EQ(body.position.x, 1.5f);
    EXPECT_EQ(body.velocity.x, 1.0f);
}

}  // namespace
