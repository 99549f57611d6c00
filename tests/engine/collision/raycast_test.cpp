/*
 * Runs rayCast over one table of segments against a box, a sphere and a compound of both. The
 * shapes are built once and shared by the rows, each of which gives a body placement, the end
 * points and the expected result.
 */
#include <gtest/gtest.h>

#include "collision/raycast.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::place;
using test::rotation;
using test::ShapeRef;

constexpr float kTolerance = 1.0e-5f;

TEST(ShapeRayCastTest, HitsAndMisses) {
    // Declared before the ShapeRefs, which keep a pointer to it and use it in their destructors.
    Allocator allocator = test::CountingAllocator::make();
    ShapeRef box(&allocator, createBox(&allocator, {2, 4, 6}, {}));
    ShapeRef ball(&allocator, createSphere(&allocator, 1.0f, place({0, 2, 0})));
    Shape* parts[2] = {box.get(), ball.get()};
    // The sphere spans y 1 to 3 and the box ends at y 2, so from y = 5 down to -5 the sphere at
    // 0.2 must win over the box at 0.3.
    ShapeRef both(&allocator, createCompound(&allocator, parts, 2));
    Transform turned = place({10, 0, 0}, rotation({0, 0, 1}, 1.5707963f));  // body x axis along world y

    struct Case {
        const char* name;
        const Shape* shape;
        Transform body;
        Vec3 p0, p1;
        bool hit;
        // Fraction of the way from p0 to p1, not a distance: in the first row the face x = -1 lies
        // 4 units along a segment of 10, giving 0.4.
        float t;
        // In world space: the turned box is struck on its own -x face, which points along world
        // -y.
        Vec3 normal;
    } cases[] = {
        {"box x face", box.get(), {}, {-5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}, true, 0.4f, {-1, 0, 0}},
        {"box top face, slanted", box.get(), {}, {0, 4, 0}, {1, 0, 1}, true, 0.5f, {0, 1, 0}},
        {"turned box", box.get(), turned, {10, -5, 0}, {10, 5, 0}, true, 0.4f, {0, -1, 0}},
        {"box missed", box.get(), {}, {-5, 2.5f, 0}, {5, 2.5f, 0}, false, 0, {}},
        {"parallel outside a slab", box.get(), {}, {-5, 0, 3.5f}, {5, 0, 3.5f}, false, 0, {}},
        {"box short of reach", box.get(), {}, {-5, 0, 0}, {-2, 0, 0}, false, 0, {}},
        {"box from inside", box.get(), {}, {0, 0, 0}, {5, 0, 0}, false, 0, {}},
        {"sphere at its offset", ball.get(), {}, {0, 2, -3}, {0, 2, 1}, true, 0.5f, {0, 0, -1}},
        {"sphere grazed off-centre", ball.get(), {}, {-2, 2.6f, 0}, {2, 2.6f, 0}, true, 0.3f, {-0.8f, 0.6f, 0}},
        {"sphere from inside", ball.get(), {}, {0, 2, 0}, {0, 5, 0}, false, 0, {}},
        {"sphere moving away", ball.get(), {}, {0, 4, 0}, {0, 6, 0}, false, 0, {}},
        // Coming down from above, the sphere on top is hit first.
        {"compound nearest child", both.get(), {}, {0, 5, 0}, {0, -5, 0}, true, 0.2f, {0, 1, 0}},
        {"compound from the side", both.get(), {}, {5, 0, 0}, {-5, 0, 0}, true, 0.4f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No hit can give this value, so finding it afterwards shows that a miss left t unwritten.
        float t = -7.0f;
        Vec3 normal{9, 9, 9};
        ASSERT_EQ(rayCast(c.shape, c.body, c.p0, c.p1, &t, &normal), c.hit);
        if (!c.hit) {
            EXPECT_EQ(t, -7.0f);
            continue;
        }
        EXPECT_NEAR(t, c.t, kTolerance);
        EXPECT_NEAR(normal.x, c.normal.x, kTolerance);
        EXPECT_NEAR(normal.y, c.normal.y, kTolerance);
        EXPECT_NEAR(normal.z, c.normal.z, kTolerance);
    }
}

}  // namespace
}  // namespace engine
