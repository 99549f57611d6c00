// Spheres and boxes against triangles and meshes: depths and normals against
// the geometry, and no sideways push from the inner edges of a flat mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/mesh_pairs.h"
#include "collision/triangle_pairs.h"
#include "core/settings.h"
#include "test_meshes.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::addGrid;
using test::CountingAllocator;
using test::flat;
using test::place;
using test::rotation;
using test::ShapeRef;

MeshTriangle floorTriangle(uint32_t activeEdges) {
    MeshTriangle t;
    t.vertices[0] = {0, 0, 0};
    t.vertices[1] = {0, 0, 4};
    t.vertices[2] = {4, 0, 0};
    t.normal = {0, 1, 0};
    t.activeEdges = activeEdges;
    return t;
}

TEST(TrianglePairs, SphereAgainstFaceEdgeAndBack) {
    ContactPoint p[1];
    MeshTriangle t = floorTriangle(kAllEdgesActive);
    ASSERT_EQ(collideSphereTriangle(t, 0.5f, {1, 0.45f, 1}, p), 1);
    EXPECT_NEAR(p[0].depth, 0.05f, 1e-6f);
    EXPECT_EQ(p[0].normal.y, 1.0f);
    EXPECT_NEAR(p[0].position.y, -0.025f, 1e-6f);

    // Beyond the edge x = 0, 0.3 m out and 0.3 m up: the edge pushes along
    // the diagonal, since it is a real edge.
    ASSERT_EQ(collideSphereTriangle(t, 0.5f, {-0.3f, 0.3f, 1}, p), 1);
    EXPECT_NEAR(p[0].normal.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(p[0].depth, 0.5f - 0.3f * std::sqrt(2.0f), 1e-5f);

    // The same edge shared with a flat neighbour (edge 0, from vertex 0 to
    // 1) pushes straight up.
    MeshTriangle inner = floorTriangle(kAllEdgesActive & ~1u);
    ASSERT_EQ(collideSphereTriangle(inner, 0.5f, {-0.3f, 0.3f, 1}, p), 1);
    EXPECT_EQ(p[0].normal.y, 1.0f);
    EXPECT_NEAR(p[0].depth, 0.2f, 1e-6f);

    EXPECT_EQ(collideSphereTriangle(t, 0.5f, {1, -0.1f, 1}, p), 0) << "behind the face";
    EXPECT_EQ(collideSphereTriangle(t, 0.5f, {1, 0.53f, 1}, p), 0) << "beyond the margin";
}

TEST(TrianglePairs, BoxRestingOnAFaceGivesItsFourCorners) {
    ContactPoint p[kMaxTriangleContacts];
    MeshTriangle t = floorTriangle(kAllEdgesActive);
    int n = collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({1, 0.24f, 1}), p);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(p[i].normal.y, 1.0f);
        EXPECT_NEAR(p[i].depth, 0.01f, 1e-6f);
        EXPECT_NEAR(std::fabs(p[i].position.x - 1.0f), 0.25f, 1e-6f);
    }
    // Turned 30 degrees about y, it still rests on its face.
    n = collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({1, 0.24f, 1}, rotation({0, 1, 0}, 0.52f)), p);
    EXPECT_EQ(n, 4);
    // Standing on one edge (45 degrees about z), it touches along that edge.
    n = collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({1, 0.35f, 1}, rotation({0, 0, 1}, 0.7853982f)), p);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(p[i].depth, 0.25f * std::sqrt(2.0f) - 0.35f, 1e-5f);
    EXPECT_EQ(collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({1, 0.3f, 1}), p), 0);
    EXPECT_EQ(collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({1, -0.2f, 1}), p), 0) << "behind the face";
}

TEST(TrianglePairs, BoxBesideARealEdgeIsPushedSideways) {
    ContactPoint p[kMaxTriangleContacts];
    // A wall's top edge: the box overlaps it by 0.01 sideways, 0.2 downwards.
    MeshTriangle t = floorTriangle(kAllEdgesActive);
    int n = collideBoxTriangle(t, {0.25f, 0.25f, 0.25f}, place({-0.24f, 0.05f, 1}), p);
    ASSERT_GT(n, 0);
    EXPECT_NEAR(p[0].normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(p[0].depth, 0.01f, 1e-5f);
    // The same edge shared with a flat neighbour holds the box up instead.
    MeshTriangle inner = floorTriangle(kAllEdgesActive & ~1u);
    n = collideBoxTriangle(inner, {0.25f, 0.25f, 0.25f}, place({-0.24f, 0.05f, 1}), p);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(p[i].normal.y, 1.0f);
}

class MeshPairsTest : public ::testing::Test {
protected:
    void SetUp() override {
        beginMeshBuild(&grid_);
        addGrid(&grid_, 10, 1.0f, flat);
        endMeshBuild(&grid_, 1);
    }
    Allocator allocator_ = CountingAllocator::make();
    TriangleMesh grid_{&allocator_};
};

// Over every spot of a flat grid, vertices and shared edges included, a
// sphere or a box is held straight up at the depth of the plane.
TEST_F(MeshPairsTest, FlatGridPushesOnlyUpwardsEverywhere) {
    ShapeRef ball(&allocator_, createSphere(&allocator_, 0.5f, {}));
    ShapeRef box(&allocator_, createBox(&allocator_, {1, 1, 1}, {}));
    Transform meshPlacement = place({-5, 0, -5});
    ContactPoint p[kMaxPairPoints];
    for (int k = 0; k <= 40; ++k) {
        float x = -2.0f + 0.1f * static_cast<float>(k), z = -1.0f + 0.05f * static_cast<float>(k);
        int n = collideMeshConvex(grid_, meshPlacement, ball.get(), place({x, 0.49f, z}), p, kMaxPairPoints);
        ASSERT_GE(n, 1) << x;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(p[i].normal.y, 1.0f) << x;
            EXPECT_NEAR(p[i].depth, 0.01f, 1e-5f) << x;
        }
        for (float angle : {0.0f, 0.3f}) {
            n = collideMeshConvex(grid_, meshPlacement, box.get(), place({x, 0.49f, z}, rotation({0, 1, 0}, angle)), p,
                                  kMaxPairPoints);
            ASSERT_GE(n, 4) << x;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(p[i].normal.y, 1.0f) << x;
                EXPECT_NEAR(p[i].depth, 0.01f, 1e-5f) << x;
            }
        }
    }
}

TEST_F(MeshPairsTest, MeshPlacementAndFeatureIds) {
    ShapeRef ball(&allocator_, createSphere(&allocator_, 0.5f, {}));
    // The grid turned upside down faces -y: a sphere below it touches.
    Transform flipped = place({-5, 2, 5}, rotation({1, 0, 0}, 3.14159265f));
    ContactPoint p[kMaxPairPoints];
    int n = collideMeshConvex(grid_, flipped, ball.get(), place({0.3f, 1.6f, 0.2f}), p, kMaxPairPoints);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(p[0].normal.y, -1.0f, 1e-6f);
    EXPECT_NEAR(p[0].depth, 0.1f, 1e-5f);
    EXPECT_NE(p[0].featureId >> kMeshFeatureShift, 0u) << "the triangle is named";
    EXPECT_EQ(collideMeshConvex(grid_, flipped, ball.get(), place({0.3f, 2.4f, 0.2f}), p, kMaxPairPoints), 0);
}

}  // namespace
}  // namespace engine
