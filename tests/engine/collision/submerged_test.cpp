#include <gtest/gtest.h>

#include <cmath>

#include "collision/submerged.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::place;
using test::rotation;
using test::ShapeRef;

constexpr float kPi = 3.14159265f;
constexpr float kTolerance = 1.0e-5f;

void expectVec(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SubmergedVolumeTest : public ::testing::Test {
protected:
    Allocator allocator_ = test::CountingAllocator::make();
    ShapeRef cube_{&allocator_, createBox(&allocator_, {1, 1, 1}, {})};
};

struct Expected {
    float volume;
    Vec3 centroid;
};

// The liquid lies where dot(n, x) + d < 0.
Expected underPlane(const Shape* shape, const Transform& body, Vec3 n, float d) {
    Expected e;
    e.volume = submergedVolume(shape, body, n, d, &e.centroid);
    return e;
}

// Unit cube at the origin under the plane y = h: a slab 0.5 + h high.
TEST_F(SubmergedVolumeTest, LevelCubeAtSeveralDepths) {
    for (float h : {-0.5f, -0.3f, 0.0f, 0.25f, 0.5f}) {
        SCOPED_TRACE(h);
        Expected e = underPlane(cube_.get(), {}, {0, 1, 0}, -h);
        EXPECT_NEAR(e.volume, 0.5f + h, kTolerance);
        if (e.volume > 0.0f) expectVec(e.centroid, {0, 0.5f * (h - 0.5f), 0});
    }
    Expected out = underPlane(cube_.get(), place({0, 3, 0}), {0, 1, 0}, 0);
    EXPECT_EQ(out.volume, 0.0f);
    Expected in = underPlane(cube_.get(), place({1, -3, 2}), {0, 1, 0}, 0);
    EXPECT_NEAR(in.volume, 1.0f, kTolerance);
    expectVec(in.centroid, {1, -3, 2});
}

// A plane tilted by a about z through (0, c / cos a, 0), crossing only the top
// and bottom faces: per x the water stands (c - x sin a) / cos a high, so
// V = c / cos a + 1/2, x_c = -tan a / (12 V) and
// y_c = ((c^2 + sin^2 a / 12) / cos^2 a - 1/4) / (2 V).
TEST_F(SubmergedVolumeTest, TiltedPlaneAgainstTheClosedForm) {
    const float a = 0.3f, s = std::sin(a), co = std::cos(a);
    for (float c : {-0.15f, 0.0f, 0.2f}) {
        SCOPED_TRACE(c);
        float volume = c / co + 0.5f;
        Vec3 centroid{-(s / co) / (12.0f * volume), ((c * c + s * s / 12.0f) / (co * co) - 0.25f) / (2.0f * volume), 0};
        Expected e = underPlane(cube_.get(), {}, {s, co, 0}, -c);
        EXPECT_NEAR(e.volume, volume, kTolerance);
        expectVec(e.centroid, centroid);
        // The same plane with its normal scaled describes the same liquid.
        Expected scaled = underPlane(cube_.get(), {}, Vec3{s, co, 0} * 4.0f, -4.0f * c);
        EXPECT_NEAR(scaled.volume, volume, kTolerance);
    }
}

// A corner cut by x + y + z < -3/2 + L is a tetrahedron with legs L: volume
// L^3 / 6, centroid a quarter leg in from the corner.
TEST_F(SubmergedVolumeTest, CornerTetrahedron) {
    const float r3 = std::sqrt(3.0f), leg = 0.6f;
    Expected e = underPlane(cube_.get(), {}, Vec3{1, 1, 1} * (1.0f / r3), (1.5f - leg) / r3);
    EXPECT_NEAR(e.volume, leg * leg * leg / 6.0f, kTolerance);
    expectVec(e.centroid, Vec3{-0.5f, -0.5f, -0.5f} + Vec3{1, 1, 1} * (0.25f * leg));
}

// A 1 x 2 x 1 box turned a quarter about z lies along world x, offset into a
// body at (3, 0, 0): spanning x 2..4, y -0.5..0.5.
TEST_F(SubmergedVolumeTest, PlacedBoxUsesBodyAndOffset) {
    ShapeRef box(&allocator_, createBox(&allocator_, {1, 2, 1}, place({0, 0, 0}, rotation({0, 0, 1}, 1.5707963f))));
    Expected e = underPlane(box.get(), place({3, 0, 0}), {0, 1, 0}, -0.25f);
    EXPECT_NEAR(e.volume, 1.5f, kTolerance);
    expectVec(e.centroid, {3, -0.125f, 0});
}

// Cap of height k = r + h under the plane y = h: V = pi k^2 (3r - k) / 3,
// centroid 3 (2r - k)^2 / (4 (3r - k)) below the centre.
TEST_F(SubmergedVolumeTest, SphereCapAgainstTheFormula) {
    const float r = 1.0f;
    ShapeRef ball(&allocator_, createSphere(&allocator_, r, place({0, 0, 1})));
    for (float h : {-0.5f, 0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE(h);
        float k = r + h;
        Expected e = underPlane(ball.get(), place({2, 0, 0}), {0, 1, 0}, -h);
        EXPECT_NEAR(e.volume, kPi * k * k * (3 * r - k) / 3.0f, 1.0e-4f);
        expectVec(e.centroid, {2, -3 * (2 * r - k) * (2 * r - k) / (4 * (3 * r - k)), 1});
    }
    EXPECT_EQ(underPlane(ball.get(), {}, {0, 1, 0}, -2.0f).volume, 4.0f / 3.0f * kPi);
    EXPECT_EQ(underPlane(ball.get(), {}, {0, 1, 0}, 2.0f).volume, 0.0f);
}

TEST_F(SubmergedVolumeTest, CompoundSumsItsChildren) {
    ShapeRef left(&allocator_, createBox(&allocator_, {1, 1, 1}, place({-1, 0, 0})));
    ShapeRef right(&allocator_, createBox(&allocator_, {1, 1, 1}, place({1, 0.5f, 0})));
    Shape* parts[2] = {left.get(), right.get()};
    ShapeRef pair(&allocator_, createCompound(&allocator_, parts, 2));
    // Plane y = 0: left child half under (0.5 at y -0.25), right child 0 under.
    Expected e = underPlane(pair.get(), place({0, 0, 5}), {0, 1, 0}, 0);
    EXPECT_NEAR(e.volume, 0.5f, kTolerance);
    expectVec(e.centroid, {-1, -0.25f, 5});
    // Plane y = 0.5: left fully under (1 at y 0), right half (0.5 at y 0.25).
    e = underPlane(pair.get(), place({0, 0, 5}), {0, 1, 0}, -0.5f);
    EXPECT_NEAR(e.volume, 1.5f, kTolerance);
    expectVec(e.centroid, {-1.0f / 3.0f, 0.25f / 3.0f, 5});
}

// The unset plane (0, 0, 0, 0) and broken planes add nothing and never NaN.
TEST_F(SubmergedVolumeTest, DegeneratePlanesGiveNothing) {
    ShapeRef ball(&allocator_, createSphere(&allocator_, 1.0f, {}));
    ShapeRef tiny(&allocator_, createBox(&allocator_, {0, 0, 0}, {}));
    struct Case {
        const Shape* shape;
        Vec3 n;
        float d;
    } cases[] = {
        {cube_.get(), {0, 0, 0}, 0},
        {ball.get(), {0, 0, 0}, -5},
        {cube_.get(), {0, 1, 0}, std::nanf("")},
        {cube_.get(), {std::nanf(""), 1, 0}, 0},
        {cube_.get(), {INFINITY, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Vec3 centroid{7, 7, 7};
        EXPECT_EQ(submergedVolume(c.shape, place({1, 2, 3}), c.n, c.d, &centroid), 0.0f);
        expectVec(centroid, {1, 2, 3});
    }
    // A tiny box cut through its middle: a finite half and a finite centroid.
    Vec3 centroid;
    float volume = submergedVolume(tiny.get(), {}, {0.3f, 1, 0.2f}, 0, &centroid);
    EXPECT_NEAR(volume, 0.5f * shapeVolume(tiny.get()), 1.0e-12f);
    EXPECT_TRUE(std::isfinite(centroid.x) && std::isfinite(centroid.y) && std::isfinite(centroid.z));
}

}  // namespace
}  // namespace engine
