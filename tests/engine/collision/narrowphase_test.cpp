#include <gtest/gtest.h>

#include <algorithm>

#include "collision/narrowphase.h"
#include "core/settings.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::place;
using test::rotation;
using test::ShapeRef;

constexpr float kTolerance = 1.0e-4f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kQuarterPi = 0.78539816f;

void expectVec(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class NarrowPhaseTest : public ::testing::Test {
protected:
    Shape* sphere(float radius, const Transform& offset = {}) { return own(createSphere(&allocator_, radius, offset)); }
    Shape* box(Vec3 size, const Transform& offset = {}) { return own(createBox(&allocator_, size, offset)); }
    Shape* compound(std::initializer_list<Shape*> children) {
        return own(createCompound(&allocator_, children.begin(), static_cast<int>(children.size())));
    }
    int collideInto(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, int capacity = 16) {
        return collide(a, ta, b, tb, points_, capacity);
    }
    // The points sorted along an axis, so tables can list them in order.
    void sortPoints(int count, Vec3 key) {
        std::sort(points_, points_ + count, [&](const ContactPoint& p, const ContactPoint& q) {
            return dot(p.position, key) < dot(q.position, key);
        });
    }
    void TearDown() override {
        for (int i = shapeCount_ - 1; i >= 0; --i) releaseShape(&allocator_, shapes_[i]);
    }

    ContactPoint points_[16];

private:
    Shape* own(Shape* s) {
        shapes_[shapeCount_++] = s;
        return s;
    }
    Allocator allocator_ = test::CountingAllocator::make();
    Shape* shapes_[32];
    int shapeCount_ = 0;
};

TEST_F(NarrowPhaseTest, SphereSphereDepthNormalAndMargin) {
    struct Case {
        float ra, rb;
        Vec3 centerB;
        int count;
        float depth;
        Vec3 normal, position;
    } cases[] = {
        {1.0f, 0.5f, {1.3f, 0, 0}, 1, 0.2f, {1, 0, 0}, {0.9f, 0, 0}},
        {1.0f, 1.0f, {0, 1.2f, 1.6f}, 1, 0.0f, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}},
        {0.5f, 0.5f, {0, -1.01f, 0}, 1, -0.01f, {0, -1, 0}, {0, -0.505f, 0}},  // within the margin
        {0.5f, 0.5f, {0, 0, 1.0f + 2.0f * kContactMargin}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(collideInto(sphere(c.ra), place({}), sphere(c.rb), place(c.centerB)), c.count);
        if (c.count == 0) continue;
        EXPECT_NEAR(points_[0].depth, c.depth, kTolerance);
        expectVec(points_[0].normal, c.normal);
        expectVec(points_[0].position, c.position);
    }
}

// Sphere of radius 0.5 against the unit-half box at the origin, a gap of
// -0.1 (0.1 deep) from the nearest face, edge and corner.
TEST_F(NarrowPhaseTest, SphereOnBoxFaceEdgeAndCorner) {
    const float e = 0.4f / std::sqrt(2.0f), c = 0.4f / std::sqrt(3.0f);
    struct Case {
        const char* name;
        Vec3 center, boxToSphere, boxPoint;
    } cases[] = {
        {"face", {0.2f, 1.4f, -0.3f}, {0, 1, 0}, {0.2f, 1, -0.3f}},
        {"edge", {1 + e, 1 + e, 0.5f}, {std::sqrt(0.5f), std::sqrt(0.5f), 0}, {1, 1, 0.5f}},
        {"corner", {1 + c, -1 - c, 1 + c}, {1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)}, {1, -1, 1}},
    };
    Shape* ball = sphere(0.5f);
    Shape* block = box({2, 2, 2});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vec3 expectedPosition = k.boxPoint - k.boxToSphere * 0.05f;  // halfway into the overlap
        ASSERT_EQ(collideInto(ball, place(k.center), block, place({})), 1);
        EXPECT_NEAR(points_[0].depth, 0.1f, kTolerance);
        expectVec(points_[0].normal, -k.boxToSphere);
        expectVec(points_[0].position, expectedPosition);
        uint32_t id = points_[0].featureId;

        // Box first: the normal flips, the point stays.
        ASSERT_EQ(collideInto(block, place({}), ball, place(k.center)), 1);
        expectVec(points_[0].normal, k.boxToSphere);
        expectVec(points_[0].position, expectedPosition);
        EXPECT_EQ(points_[0].featureId, id);
    }

    // Centre inside the box, 0.2 below the top face: out through the top.
    ASSERT_EQ(collideInto(block, place({}), ball, place({0, 0.8f, 0})), 1);
    EXPECT_NEAR(points_[0].depth, 0.7f, kTolerance);
    expectVec(points_[0].normal, {0, 1, 0});
}

// Unit cube B resting 0.05 deep on the face of unit cube A: four corners.
TEST_F(NarrowPhaseTest, BoxOnBoxFaceGivesFourCorners) {
    Shape* a = box({1, 1, 1});
    Shape* b = box({1, 1, 1});
    ASSERT_EQ(collideInto(a, place({}), b, place({0, 0.95f, 0})), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points_[i].depth, 0.05f, kTolerance);
        expectVec(points_[i].normal, {0, 1, 0});
        EXPECT_NEAR(points_[i].position.y, 0.475f, kTolerance);
        EXPECT_NEAR(std::fabs(points_[i].position.x), 0.5f, kTolerance);
        EXPECT_NEAR(std::fabs(points_[i].position.z), 0.5f, kTolerance);
        for (int j = 0; j < i; ++j) EXPECT_NE(points_[i].featureId, points_[j].featureId);
    }

}

// Two equal cubes stacked nearly aligned (a resting pile, taken from a fuzz
// run): rounding makes the incident face zigzag across the side planes, and
// the clipped polygon used to outgrow its buffer.
TEST_F(NarrowPhaseTest, NearlyAlignedEqualCubesClipWithinTheirBuffer) {
    Shape* cube = box({1, 1, 1});
    const Transform upper{Mat33{Vec3{0x1.fffffep-1f, -0x1.6761aap-12f, -0x1.0768ccp-14f},
                                Vec3{0x1.676c1ep-12f, 0x1.fffff8p-1f, 0x1.45a4d2p-11f},
                                Vec3{0x1.068434p-14f, -0x1.45a7b6p-11f, 0x1.fffffap-1f}},
                          Vec3{0x1.994838p-16f, 0x1.69872ep+3f, -0x1.1db7e8p-11f}};
    const Transform lower{Mat33{Vec3{0x1.fffffep-1f, -0x1.6986bcp-12f, -0x1.076a0cp-14f},
                                Vec3{0x1.699128p-12f, 0x1.fffff8p-1f, 0x1.44be74p-11f},
                                Vec3{0x1.0684b8p-14f, -0x1.44c15cp-11f, 0x1.fffffap-1f}},
                          Vec3{-0x1.4ee9f2p-12f, 0x1.49872ap+3f, -0x1.3174e4p-10f}};
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst);
        int count = upperFirst ? collideInto(cube, upper, cube, lower) : collideInto(cube, lower, cube, upper);
        ASSERT_GE(count, 3);
        ASSERT_LE(count, kMaxConvexContacts);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(std::fabs(points_[i].normal.y), 1.0f, 1e-3f);
            EXPECT_NEAR(points_[i].position.y, 0.5f * (upper.position.y + lower.position.y), 0.01f);
        }
    }
}

// A smaller cube sliding and turning a little on a face keeps touching with
// the same corners, so its points keep their feature ids.
TEST_F(NarrowPhaseTest, FeatureIdsHoldWhileTheSameFeaturesTouch) {
    Shape* a = box({1, 1, 1});
    Shape* b = box({0.8f, 0.8f, 0.8f});
    ASSERT_EQ(collideInto(a, place({}), b, place({0, 0.88f, 0})), 4);
    sortPoints(4, {1, 0, 0.1f});
    uint32_t ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = points_[i].featureId;
    ASSERT_EQ(collideInto(a, place({}), b, place({0.01f, 0.89f, -0.01f}, rotation({0, 1, 0}, 0.02f))), 4);
    sortPoints(4, {1, 0, 0.1f});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points_[i].featureId, ids[i]);

    // Past the edge of the face the overhanging corners become cuts.
    ASSERT_EQ(collideInto(a, place({}), b, place({0.3f, 0.88f, 0})), 4);
    sortPoints(4, {1, 0, 0.1f});
    EXPECT_EQ(points_[0].featureId, ids[0]);
    EXPECT_NE(points_[3].featureId, ids[3]);
}

TEST_F(NarrowPhaseTest, BoxFaceContactsClipToTheOverlap) {
    // A tilted by 0.2 about z: its low edge reaches down to y = -(c + s) / 2.
    const float c = std::cos(0.2f), s = std::sin(0.2f), low = -0.5f * (c + s);
    struct Case {
        const char* name;
        Vec3 sizeB;
        Transform placeA, placeB;
        int count;
        float depth;
        Vec3 normal;
        Vec3 firstPosition;  // the point lowest along (1, 0.01, 0.0001)
    } cases[] = {
        // A small cube turned 45 degrees about y on a big face: its own corners.
        {"turned on a big face", {0.6f, 0.6f, 0.6f}, place({}), place({0, 0.78f, 0}, rotation({0, 1, 0}, kQuarterPi)), 4,
         0.02f, {0, 1, 0}, {-0.3f * std::sqrt(2.0f), 0.49f, 0}},
        // Half overhanging: clipped at the reference face's side plane x = 0.5.
        {"overhanging", {1, 1, 1}, place({}), place({0.75f, 0.9f, 0}), 4, 0.1f, {0, 1, 0}, {0.25f, 0.45f, -0.5f}},
        // A pair turned together behaves like the axis-aligned one.
        {"turned pair", {1, 1, 1}, place({1, 2, 3}, rotation({1, 2, 3}, 0.7f)),
         Transform{rotation({1, 2, 3}, 0.7f), Vec3{1, 2, 3} + rotation({1, 2, 3}, 0.7f) * Vec3{0.95f, 0, 0}}, 4, 0.05f,
         rotation({1, 2, 3}, 0.7f) * Vec3{1, 0, 0}, {}},
        // Within the margin: speculative points of negative depth.
        // B's top face is the reference: only A's two low corners touch it.
        {"tilted onto the face of B", {4, 1, 4}, place({}, rotation({0, 0, 1}, 0.2f)), place({0, low + 0.03f - 0.5f, 0}),
         2, 0.03f, {0, -1, 0}, {0.5f * (s - c), low + 0.015f, -0.5f}},
        {"apart within the margin", {1, 1, 1}, place({}), place({0, 0, -1.01f}), 4, -0.01f, {0, 0, -1}, {}},
        {"apart beyond the margin", {1, 1, 1}, place({}), place({0, 0, -1.03f}), 0, 0, {}, {}},
    };
    Shape* a = box({1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* b = box(c.sizeB);
        int count = collideInto(a, c.placeA, b, c.placeB);
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(points_[i].depth, c.depth, kTolerance);
            expectVec(points_[i].normal, c.normal);
        }
        if (count > 0 && lengthSquared(c.firstPosition) > 0.0f) {
            sortPoints(count, {1, 0.01f, 0.0001f});
            expectVec(points_[0].position, c.firstPosition);
        }
    }
}

// Two unit cubes with crossed edges: A turned 45 degrees about z (top edge
// along z at y = sqrt(1/2)), B turned 45 degrees about x (bottom edge along x).
TEST_F(NarrowPhaseTest, CrossedEdgesGiveOnePoint) {
    const float r = std::sqrt(0.5f);
    Shape* a = box({1, 1, 1});
    Shape* b = box({1, 1, 1});
    Transform ta = place({}, rotation({0, 0, 1}, kQuarterPi));
    ASSERT_EQ(collideInto(a, ta, b, place({0, 2 * r - 0.05f, 0}, rotation({1, 0, 0}, kQuarterPi))), 1);
    EXPECT_NEAR(points_[0].depth, 0.05f, kTolerance);
    expectVec(points_[0].normal, {0, 1, 0});
    expectVec(points_[0].position, {0, r - 0.025f, 0});

    // Only the edge axis separates them here; every face axis overlaps.
    EXPECT_EQ(collideInto(a, ta, b, place({0, 2 * r + 0.05f, 0}, rotation({1, 0, 0}, kQuarterPi))), 0);
}

TEST_F(NarrowPhaseTest, CompoundChildrenCollideAtTheirOffsets) {
    // Dumbbell: two spheres at x = +-1 on a body, 0.1 into a floor box.
    Shape* bell = compound({sphere(0.5f, place({1, 0, 0})), sphere(0.5f, place({-1, 0, 0}))});
    Shape* floor = box({10, 1, 10});
    Transform floorPlace = place({0, -0.9f, 0});

    struct Case {
        const char* name;
        Mat33 turn;
        Vec3 child0, child1;
    } cases[] = {
        {"level", Mat33{}, {1, 0, 0}, {-1, 0, 0}},
        {"turned about y", rotation({0, 1, 0}, kHalfPi), {0, 0, -1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(collideInto(bell, place({0, 0, 0}, c.turn), floor, floorPlace), 2);
        expectVec(points_[0].position, c.child0 + Vec3{0, -0.45f, 0});
        expectVec(points_[1].position, c.child1 + Vec3{0, -0.45f, 0});
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(points_[i].depth, 0.1f, kTolerance);
            expectVec(points_[i].normal, {0, -1, 0});
        }
        EXPECT_NE(points_[0].featureId, points_[1].featureId);
    }

    // Floor first: normals flip; a capacity of one keeps one point.
    ASSERT_EQ(collideInto(floor, floorPlace, bell, place({})), 2);
    expectVec(points_[0].normal, {0, 1, 0});
    EXPECT_EQ(collideInto(floor, floorPlace, bell, place({}), 1), 1);

    // Compound against compound: each floor child meets each bell child once.
    Shape* floors = compound({box({10, 1, 10}, place({0, -0.9f, 0})), box({10, 1, 10}, place({0, -0.9f, 0}))});
    EXPECT_EQ(collideInto(bell, place({}), floors, place({})), 4);

    EXPECT_EQ(collideInto(compound({}), place({}), floor, floorPlace), 0);
}

TEST_F(NarrowPhaseTest, DegenerateShapesGiveFinitePoints) {
    Shape* tiny = box({0, 0, 0});
    Shape* a = box({1, 1, 1});
    int count = collideInto(a, place({}), tiny, place({0, 0.5f, 0}));
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(std::isfinite(points_[i].depth));
        EXPECT_NEAR(length(points_[i].normal), 1.0f, kTolerance);
    }
    // Concentric spheres still get a unit normal.
    ASSERT_EQ(collideInto(sphere(1), place({}), sphere(1), place({})), 1);
    EXPECT_NEAR(length(points_[0].normal), 1.0f, kTolerance);
    EXPECT_NEAR(points_[0].depth, 2.0f, kTolerance);
}

}  // namespace
}  // namespace engine
