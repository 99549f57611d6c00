// Static triangle meshes: faces gathered one by one, then a bounding-volume
// hierarchy built once over them. The hierarchy is a flat array in
// depth-first order (a node's first child follows it), so a query walks
// memory forwards and the array can be written and read as it stands.
#pragma once

#include <cstdint>

#include "collision/aabb.h"
#include "core/math.h"
#include "core/memory.h"

namespace engine {

// Bit e of MeshTriangle::activeEdges: edge e (vertex e to vertex e + 1) is a
// real edge of the surface. An inactive edge is shared with a neighbour that
// continues the surface flat or bends it inwards; contacts there take the
// face normal, so nothing sliding across it feels a bump.
enum : uint32_t { kAllEdgesActive = 7u };

struct MeshTriangle {
    Vec3 vertices[3];
    Vec3 normal;  // unit, (v1 - v0) x (v2 - v0): the side the surface faces
    int32_t attribute = 0;
    uint32_t activeEdges = kAllEdgesActive;
};

// count > 0: a leaf holding triangles [first, first + count). count == 0: an
// inner node whose children are the next node and node `first`.
struct BvhNode {
    Aabb box;
    int32_t first = 0;
    int32_t count = 0;
};

struct TriangleMesh {
    explicit TriangleMesh(Allocator* allocator_) : allocator(allocator_), triangles(allocator_), nodes(allocator_) {}

    Allocator* allocator;
    Array<MeshTriangle> triangles;  // in leaf order once built
    Array<BvhNode> nodes;           // empty for a mesh of no faces
    int droppedFaces = 0;           // degenerate faces left out since the build began
    bool built = false;
};

// Starts a build anew: faces, hierarchy and the dropped count are cleared.
void beginMeshBuild(TriangleMesh* mesh);
// Adds the polygon of vertexCount vertices (stride in bytes between them)
// as a fan of triangles. Triangles with a NaN or infinite coordinate or no
// area, and those beyond kMaxMeshTriangles, are dropped and counted. False
// when memory ran out.
bool addMeshFace(TriangleMesh* mesh, int vertexCount, const float* vertices, int strideInBytes, int attribute);
// Marks the shared edges and builds the hierarchy. optimize 0: each node
// splits its triangles at the median of their centres along the longest
// axis; non-zero: the split that the surface-area heuristic rates cheapest
// among binned candidates, for faster queries at a little more build time.
// False when memory ran out (the mesh is then empty).
bool endMeshBuild(TriangleMesh* mesh, int optimize);

// Plain comparisons: a mesh's vertices are finite, so no NaN rule is needed.
inline Aabb triangleBox(const MeshTriangle& t) {
    Aabb box{t.vertices[0], t.vertices[0]};
    for (int k = 1; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            float v = t.vertices[k][i];
            box.min[i] = v < box.min[i] ? v : box.min[i];
            box.max[i] = v > box.max[i] ? v : box.max[i];
        }
    }
    return box;
}

// Box of the whole mesh in its own frame (a point at the origin when empty).
Aabb meshBounds(const TriangleMesh& mesh);

// Deepest path of a hierarchy the build makes or a load accepts; queries
// keep their node stack of this size.
constexpr int kMaxBvhDepth = 64;

// Calls visit(triangleIndex) for every triangle whose box overlaps box.
template <class Visit>
void forEachOverlap(const TriangleMesh& mesh, const Aabb& box, Visit&& visit) {
    if (mesh.nodes.empty()) return;
    int stack[kMaxBvhDepth];
    int top = 0;
    int node = 0;
    for (;;) {
        const BvhNode& n = mesh.nodes[node];
        if (overlaps(n.box, box)) {
            if (n.count > 0) {
                for (int i = n.first; i < n.first + n.count; ++i) {
                    if (overlaps(triangleBox(mesh.triangles[i]), box)) visit(i);
                }
            } else {
                stack[top++] = n.first;
                ++node;
                continue;
            }
        }
        if (top == 0) return;
        node = stack[--top];
    }
}

// Nearest hit of the segment p0 -> p1 (mesh frame) with the front side of a
// face: *t in [0, 1] and the face normal. False when nothing is hit.
bool rayCastMesh(const TriangleMesh& mesh, const Vec3& p0, const Vec3& p1, float* t, Vec3* normal);

}  // namespace engine
