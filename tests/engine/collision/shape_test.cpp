/*
 * Checks the bounds, volume, size clamping and reference counts of boxes, spheres and compounds.
 * Shapes are released by hand here: a compound takes its own reference on each child, so the
 * caller still has to drop the one it got on creation.
 */
#include <gtest/gtest.h>

#include "collision/shape.h"
#include "core/settings.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::place;
using test::rotation;

constexpr float kTolerance = 1.0e-5f;

// A tolerance of 0 demands exact equality, which the clamping test relies on.
void expectVec(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ShapeTest, AabbOfPlacedShapes) {
    Allocator allocator = test::CountingAllocator::make();
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec3 size;
        // The offset applies first, then the body. In the last row the centre (3, 0, 0) turns to
        // (0, 3, 0) and moves up by 1, so y runs from 3 to 5.
        Transform offset, body;
        Vec3 min, max;
    } cases[] = {
        {"axis aligned", {2, 4, 6}, {}, place({1, 2, 3}), {0, 0, 0}, {2, 4, 6}},
        {"quarter turn about z", {2, 4, 6}, {}, place({0, 0, 0}, rotation({0, 0, 1}, 1.5707963f)), {-2, -1, -3}, {2, 1, 3}},
        // Half sizes 1 and 3 in x and z, turned 45 degrees: (1 + 3) / sqrt(2).
        {"45 degrees about y", {2, 4, 6}, {}, place({0, 0, 0}, rotation({0, 1, 0}, 0.78539816f)),
         {-4 * s, -2, -4 * s}, {4 * s, 2, 4 * s}},
        // The offset moves the box in the body frame, which the body then turns.
        {"offset in a turned body", {2, 2, 2}, place({3, 0, 0}), place({0, 1, 0}, rotation({0, 0, 1}, 1.5707963f)),
         {-1, 3, -1}, {1, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* box = createBox(&allocator, c.size, c.offset);
        Aabb aabb = computeAabb(box, c.body);
        expectVec(aabb.min, c.min);
        expectVec(aabb.max, c.max);
        releaseShape(&allocator, box);
    }

    Shape* sphere = createSphere(&allocator, 0.5f, place({0, 0, 2}));
    // The quarter turn about y carries the offset from z = 2 to x = 2; with the body at x = 1 the
    // centre lands at x = 3.
    Aabb aabb = computeAabb(sphere, place({1, 0, 0}, rotation({0, 1, 0}, 1.5707963f)));
    expectVec(aabb.min, {2.5f, -0.5f, -0.5f});
    expectVec(aabb.max, {3.5f, 0.5f, 0.5f});
    releaseShape(&allocator, sphere);
}

TEST(ShapeTest, CompoundAabbAndVolumeCoverItsChildren) {
    Allocator allocator = test::CountingAllocator::make();
    Shape* children[2] = {createBox(&allocator, {2, 2, 2}, place({-2, 0, 0})),
                          createSphere(&allocator, 1.0f, place({0, 3, 0}))};
    Shape* compound = createCompound(&allocator, children, 2);
    // In x the box gives -3 and the sphere 1, shifted by 10 to 7 and 11; in y the box gives -1 and
    // the sphere 4. Neither child alone yields the result.
    Aabb aabb = computeAabb(compound, place({10, 0, 0}));
    expectVec(aabb.min, {7, -1, -1});
    expectVec(aabb.max, {11, 4, 1});
    EXPECT_NEAR(shapeVolume(compound), 8.0f + 4.0f / 3.0f * 3.14159265f, 1.0e-4f);

    // With no children the bounds shrink to the body's position instead of staying inverted or
    // infinite.
    Shape* empty = createCompound(&allocator, nullptr, 0);
    EXPECT_EQ(shapeVolume(empty), 0.0f);
    Aabb none = computeAabb(empty, place({1, 2, 3}));
    expectVec(none.min, {1, 2, 3});
    expectVec(none.max, {1, 2, 3});

    releaseShape(&allocator, empty);
    releaseShape(&allocator, compound);
    for (Shape* child : children) releaseShape(&allocator, child);
}

TEST(ShapeTest, BadSizesAreClampedToTinyShapes) {
    Allocator allocator = test::CountingAllocator::make();
    // One bad size of each kind: zero, negative and NaN. NaN compares false with everything, so a
    // clamp has to be written to catch it.
    Shape* box = createBox(&allocator, {0.0f, -3.0f, std::nanf("")}, {});
    Shape* sphere = createSphere(&allocator, -1.0f, {});
    expectVec(box->halfExtents, {kMinShapeExtent, kMinShapeExtent, kMinShapeExtent}, 0.0f);
    EXPECT_EQ(sphere->radius, kMinShapeExtent);
    EXPECT_GT(shapeVolume(box), 0.0f);
    Aabb aabb = computeAabb(box, {});
    EXPECT_TRUE(std::isfinite(aabb.min.x) && std::isfinite(aabb.max.z));
    EXPECT_LT(aabb.min.x, aabb.max.x);
    releaseShape(&allocator, box);
    releaseShape(&allocator, sphere);
}

// Every block goes through the callbacks and comes back once the last
// reference, held by the caller or by a compound, is dropped.
TEST(ShapeTest, ReferencesKeepSharedChildrenAlive) {
    using test::CountingAllocator;
    Allocator allocator = CountingAllocator::make();
    // The counters are static and shared by the tests in this program, so the end state is
    // compared with these values, not with zero.
    int blocksBefore = CountingAllocator::blocks;
    long long bytesBefore = CountingAllocator::bytes;

    Shape* child = createBox(&allocator, {1, 1, 1}, {});
    // The same child fills both slots, and each slot counts: one reference for the caller plus two
    // makes 3.
    Shape* pair[2] = {child, child};
    Shape* compound = createCompound(&allocator, pair, 2);
    EXPECT_EQ(child->referenceCount, 3);
    releaseShape(&allocator, child);  // the caller's reference
    EXPECT_EQ(child->referenceCount, 2);
    EXPECT_EQ(compound->children.size(), 2);
    EXPECT_GT(CountingAllocator::blocks, blocksBefore);

    retainShape(compound);
    // Drops the count from 2 to 1, so the compound must survive and can still be read below.
    releaseShape(&allocator, compound);
    EXPECT_EQ(compound->referenceCount, 1);
    // The last reference frees the compound, which gives up both of its references to the child
    // and so frees that too. Neither pointer may be used after this.
    releaseShape(&allocator, compound);
    EXPECT_EQ(CountingAllocator::blocks, blocksBefore);
    // Release callbacks are told the block size, so a wrong size shows up here even when the block
    // count matches.
    EXPECT_EQ(CountingAllocator::bytes, bytesBefore);
}

}  // namespace
}  // namespace engine
