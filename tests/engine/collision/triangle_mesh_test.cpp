// Triangle meshes: face checks, shared edges, the hierarchy and segment casts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "collision/triangle_mesh.h"
#include "test_meshes.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::addGrid;
using test::CountingAllocator;

// Gives each test an allocator from CountingAllocator for the meshes it builds. The meshes are
// locals of the tests, so they are gone before the fixture and its allocator are.
class TriangleMeshTest : public ::testing::Test {
protected:
    Allocator allocator_ = CountingAllocator::make();
};

// Only the first of the six faces has a usable normal, so one triangle is kept and five are
// counted as dropped.
TEST_F(TriangleMeshTest, DegenerateFacesAreDroppedAndCounted) {
    TriangleMesh mesh(&allocator_);
    beginMeshBuild(&mesh);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float faces[][9] = {
        {0, 0, 0, 0, 0, 1, 1, 0, 0},        // good
        {0, 0, 0, 1, 0, 0, 2, 0, 0},        // collinear
        {1, 1, 1, 1, 1, 1, 1, 1, 1},        // one point
        {0, 0, 0, 0, 0, 1, nan, 0, 0},      // NaN
        {0, 0, 0, 0, 0, inf, 1, 0, 0},      // infinite
        {0, 0, 0, 1, 0, 0, 2, 0, 1e-7f},    // a sliver of no usable normal
    };
    // The stride of 12 bytes is three packed floats, and 7 is the attribute looked for on the kept
    // triangle. A degenerate face still returns true here: dropping it is not a failure of the
    // build.
    for (const auto& f : faces) EXPECT_TRUE(addMeshFace(&mesh, 3, f, 12, 7));
    ASSERT_TRUE(endMeshBuild(&mesh, 1));
    ASSERT_EQ(mesh.triangles.size(), 1);
    EXPECT_EQ(mesh.droppedFaces, 5);
    EXPECT_EQ(mesh.triangles[0].attribute, 7);
    // The edges (0,0,1) and (1,0,0) have the cross product (0,1,0), so this vertex order faces up.
    EXPECT_FLOAT_EQ(mesh.triangles[0].normal.y, 1.0f);
    // A new build starts the count again.
    beginMeshBuild(&mesh);
    EXPECT_EQ(mesh.droppedFaces, 0);
    EXPECT_TRUE(mesh.triangles.empty());
}

TEST_F(TriangleMeshTest, PolygonsBecomeFansAndStrideIsHonoured) {
    TriangleMesh mesh(&allocator_);
    beginMeshBuild(&mesh);
    // A square with a fourth float of padding per vertex.
    const float quad[16] = {0, 0, 0, 9, 0, 0, 1, 9, 1, 0, 1, 9, 1, 0, 0, 9};
    // With a stride of 16 bytes the padding value 9 is skipped; read as a coordinate it would tilt
    // the square and spoil the normals below.
    addMeshFace(&mesh, 4, quad, 16, 1);
    endMeshBuild(&mesh, 0);
    ASSERT_EQ(mesh.triangles.size(), 2);
    for (const MeshTriangle& t : mesh.triangles) {
        EXPECT_FLOAT_EQ(t.normal.y, 1.0f);
        EXPECT_EQ(__builtin_popcount(t.activeEdges), 2) << "the diagonal is the one inner edge";
    }
}

// Builds a flat unit square from faces a and c, hangs face b on its edge at x = 1, tilted by bend
// radians, and returns the number of active edge bits over all triangles. An inner edge is stored
// in both of its triangles, so it adds 0 or 2, while each of the five outer edges adds 1.
int ridgePairActiveEdges(Allocator* allocator, float bend) {
    TriangleMesh mesh(allocator);
    beginMeshBuild(&mesh);
    float dx = std::cos(bend), dy = -std::sin(bend);
    const float a[9] = {0, 0, 0, 0, 0, 1, 1, 0, 1};
    const float b[9] = {1, 0, 1, 1 + dx, dy, 0.5f, 1, 0, 0};
    const float c[9] = {0, 0, 0, 1, 0, 1, 1, 0, 0};
    addMeshFace(&mesh, 3, a, 12, 1);
    addMeshFace(&mesh, 3, c, 12, 1);
    addMeshFace(&mesh, 3, b, 12, 1);
    endMeshBuild(&mesh, 1);
    int active = 0;
    // At a bend of 0.2 the edge between c and b counts twice and the flat diagonal not at all: 5 +
    // 2 = 7.
    for (const MeshTriangle& t : mesh.triangles) active += __builtin_popcount(t.activeEdges);
    return active;
}

TEST_F(TriangleMeshTest, RidgesBeyondFiveDegreesStayActive) {
    struct Case {
        float bend;  // radians; > 0 bends the far face down
        int active;  // of the 9 edges of three faces, 2 inner ones
    };
    const Case cases[] = {
        {0.0f, 5},    // flat: both inner edges inactive
        {0.05f, 5},   // a 3 degree ridge counts as flat
        {0.2f, 7},    // an 11 degree ridge is a real edge
        {-0.2f, 5},   // a valley never bumps
    };
    for (const Case& c : cases) EXPECT_EQ(ridgePairActiveEdges(&allocator_, c.bend), c.active) << c.bend;
}

// A bumpy grid, so boxes and rays meet triangles at every height.
float bumps(float x, float z) { return 0.3f * std::sin(0.7f * x) * std::cos(0.4f * z); }

// The reference answer, found by testing every triangle without the hierarchy. It compares
// bounding boxes, not exact triangle shapes, which is the same set forEachOverlap has to report.
std::set<int> bruteOverlaps(const TriangleMesh& mesh, const Aabb& box) {
    std::set<int> out;
    for (int i = 0; i < mesh.triangles.size(); ++i) {
        if (overlaps(triangleBox(mesh.triangles[i]), box)) out.insert(i);
    }
    return out;
}

// Counts the nodes on the longest path down from a node, a leaf being 1. A node with a count above
// zero is a leaf; otherwise one child is the next node in the array and the other is at index
// first.
int depthOf(const TriangleMesh& mesh, int node) {
    const BvhNode& n = mesh.nodes[node];
    if (n.count > 0) return 1;
    return 1 + std::max(depthOf(mesh, node + 1), depthOf(mesh, n.first));
}

TEST_F(TriangleMeshTest, HierarchyFindsExactlyTheOverlappingTriangles) {
    for (int optimize : {0, 1}) {
        TriangleMesh mesh(&allocator_);
        beginMeshBuild(&mesh);
        addGrid(&mesh, 30, 0.5f, bumps);
        ASSERT_TRUE(endMeshBuild(&mesh, optimize));
        ASSERT_EQ(mesh.triangles.size(), 1800);
        EXPECT_LE(depthOf(mesh, 0), kMaxBvhDepth);
        // A binary tree with at least one triangle in each leaf has at most n leaves and n - 1
        // inner nodes, here 3599 nodes.
        EXPECT_LE(mesh.nodes.size(), 2 * 1800 - 1);
        const Aabb boxes[] = {{{1, -1, 1}, {2, 1, 2}}, {{-5, -5, -5}, {0.1f, 5, 20}}, {{7.3f, 0.1f, 3}, {7.4f, 0.2f, 12}},
                              {{100, 0, 0}, {101, 1, 1}}, {{-10, -10, -10}, {20, 10, 20}}};
        for (const Aabb& box : boxes) {
            std::set<int> found;
            // The set alone would hide a repeated index, so the result of each insert is checked
            // too.
            forEachOverlap(mesh, box, [&](int i) { EXPECT_TRUE(found.insert(i).second) << "visited twice"; });
            EXPECT_EQ(found, bruteOverlaps(mesh, box));
        }
    }
}

TEST_F(TriangleMeshTest, RaysHitTheNearestFrontFace) {
    TriangleMesh mesh(&allocator_);
    beginMeshBuild(&mesh);
    addGrid(&mesh, 20, 0.5f, bumps);
    endMeshBuild(&mesh, 1);
    for (int k = 0; k < 50; ++k) {
        float x = 0.2f + 0.19f * static_cast<float>(k), z = 9.7f - 0.17f * static_cast<float>(k);
        // The segment drops from y = 5 to y = -5 with a slight slant, so it crosses the surface
        // near the middle, at t of about 0.5.
        Vec3 p0{x, 5, z}, p1{x + 0.3f, -5, z - 0.2f};
        float t = -1;
        Vec3 normal;
        ASSERT_TRUE(rayCastMesh(mesh, p0, p1, &t, &normal)) << k;
        Vec3 hit = p0 + (p1 - p0) * t;
        // The triangles are flat pieces of a curved surface, so the hit may differ a little from
        // the height function.
        EXPECT_NEAR(hit.y, bumps(hit.x, hit.z), 0.02f);
        EXPECT_GT(normal.y, 0.8f);
        // From below the segment reaches the back side: no hit.
        EXPECT_FALSE(rayCastMesh(mesh, p1, p0, &t, &normal));
    }
    // The value 7 lies outside the range 0 to 1 of a hit, so finding it unchanged at the end shows
    // that a miss writes nothing to t.
    float t = 7;
    Vec3 normal;
    EXPECT_FALSE(rayCastMesh(mesh, {1, 5, 1}, {1, 1, 1}, &t, &normal)) << "ends above the surface";
    EXPECT_FALSE(rayCastMesh(mesh, {30, 5, 1}, {30, -5, 1}, &t, &normal)) << "beside the mesh";
    EXPECT_EQ(t, 7.0f);
}

}  // namespace
}  // namespace engine
