// Building a triangle mesh: faces checked as they come, shared edges found
// by sorting, then the hierarchy built top-down over the triangle centres.
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>

#include "collision/triangle_mesh.h"
#include "core/settings.h"

namespace engine {

namespace {

// A triangle has area when its edges are not parallel: |e1 x e2| is more
// than a tiny fraction of |e1| |e2| (a sliver this thin has no usable normal).
bool hasArea(const Vec3& a, const Vec3& b, const Vec3& c, Vec3* normal) {
    Vec3 e1 = b - a, e2 = c - a;
    Vec3 n = cross(e1, e2);
    float n2 = lengthSquared(n);
    if (!(n2 > kMinTriangleSine * kMinTriangleSine * lengthSquared(e1) * lengthSquared(e2)) || !(n2 > 0.0f)) {
        return false;
    }
    *normal = n * (1.0f / std::sqrt(n2));
    return true;
}

Vec3 readVertex(const float* vertices, int strideInBytes, int index) {
    float xyz[3];
    std::memcpy(xyz, reinterpret_cast<const unsigned char*>(vertices) + static_cast<ptrdiff_t>(strideInBytes) * index,
                sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// ---- Shared edges ----------------------------------------------------------

// Edge ends are compared on a grid of kWeldFraction of the mesh's size, so
// neighbours whose shared corners were computed apart (x0 + cell against
// x1 for the next cell) still meet. Corners that round to different cells
// leave their edge active: a small bump at worst, never a missed contact.
struct GridPoint {
    long long x, y, z;
};

struct EdgeRecord {
    GridPoint low, high;  // the edge's end points, lexicographically ordered
    int triangle;
    int edge;
    bool forward;         // vertex edge -> edge + 1 runs from low to high
};

bool lexicographicLess(const GridPoint& a, const GridPoint& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

bool samePoint(const GridPoint& a, const GridPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool sameEdge(const EdgeRecord& a, const EdgeRecord& b) { return samePoint(a.low, b.low) && samePoint(a.high, b.high); }

bool edgeLess(const EdgeRecord& a, const EdgeRecord& b) {
    if (lexicographicLess(a.low, b.low)) return true;
    if (lexicographicLess(b.low, a.low)) return false;
    if (lexicographicLess(a.high, b.high)) return true;
    if (lexicographicLess(b.high, a.high)) return false;
    if (a.triangle != b.triangle) return a.triangle < b.triangle;
    return a.edge < b.edge;
}

struct WeldGrid {
    float inverseCell;
    GridPoint at(const Vec3& p) const {
        return {std::llround(p.x * inverseCell), std::llround(p.y * inverseCell), std::llround(p.z * inverseCell)};
    }
};

WeldGrid weldGrid(const TriangleMesh& mesh) {
    float reach = 1.0f;
    for (const MeshTriangle& t : mesh.triangles) {
        for (const Vec3& v : t.vertices) reach = std::fmax(reach, std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))));
    }
    return {1.0f / (kWeldFraction * reach)};
}

// An edge shared by exactly two triangles wound the same way round is
// inactive when the surface is flat there (within kFlatEdgeCosine) or bends
// inwards; every other edge stays active.
bool markSharedEdges(TriangleMesh* mesh, Allocator* allocator) {
    int n = mesh->triangles.size();
    WeldGrid grid = weldGrid(*mesh);
    Array<EdgeRecord> edges(allocator);
    edges.reserve(3 * n);
    if (edges.capacity() < 3 * n) return false;
    for (int t = 0; t < n; ++t) {
        const MeshTriangle& tri = mesh->triangles[t];
        for (int e = 0; e < 3; ++e) {
            GridPoint a = grid.at(tri.vertices[e]);
            GridPoint b = grid.at(tri.vertices[(e + 1) % 3]);
            bool forward = lexicographicLess(a, b);
            edges.push_back({forward ? a : b, forward ? b : a, t, e, forward});
        }
    }
    std::sort(edges.begin(), edges.end(), edgeLess);
    for (int i = 0; i + 1 < edges.size();) {
        int run = 1;
        while (i + run < edges.size() && sameEdge(edges[i], edges[i + run])) ++run;
        if (run == 2 && edges[i].forward != edges[i + 1].forward && edges[i].triangle != edges[i + 1].triangle) {
            MeshTriangle& first = mesh->triangles[edges[i].triangle];
            MeshTriangle& second = mesh->triangles[edges[i + 1].triangle];
            const Vec3& opposite = second.vertices[(edges[i + 1].edge + 2) % 3];
            float bend = dot(first.normal, opposite - first.vertices[edges[i].edge]);
            bool flat = dot(first.normal, second.normal) >= kFlatEdgeCosine;
            if (flat || bend > 0.0f) {
                first.activeEdges &= ~(1u << edges[i].edge);
                second.activeEdges &= ~(1u << edges[i + 1].edge);
            }
        }
        i += run;
    }
    return true;
}

// ---- Hierarchy -------------------------------------------------------------

struct BuildItem {
    Aabb box;
    Vec3 centre;
    int triangle;
};

struct HierarchyBuilder {
    BuildItem* items;
    Array<BvhNode>* nodes;
    bool surfaceArea;

    // Split point of items [begin, end) along axis, after partitioning them.
    int medianSplit(int begin, int end, int axis) {
        int middle = begin + (end - begin) / 2;
        std::nth_element(items + begin, items + middle, items + end, [axis](const BuildItem& a, const BuildItem& b) {
            if (a.centre[axis] != b.centre[axis]) return a.centre[axis] < b.centre[axis];
            return a.triangle < b.triangle;
        });
        return middle;
    }

    // Binned surface-area heuristic over the centre bounds; 0 when no bin
    // boundary separates the items (all centres in one bin).
    int surfaceAreaSplit(int begin, int end, const Aabb& centres, int axis) {
        constexpr int kBins = kBvhBins;
        float low = centres.min[axis], extent = centres.max[axis] - low;
        if (!(extent > 0.0f)) return 0;
        float scale = static_cast<float>(kBins) / extent;
        int counts[kBins] = {};
        Aabb boxes[kBins];
        auto binOf = [&](const BuildItem& item) {
            int b = static_cast<int>((item.centre[axis] - low) * scale);
            return b < 0 ? 0 : (b >= kBins ? kBins - 1 : b);
        };
        for (int i = begin; i < end; ++i) {
            int b = binOf(items[i]);
            boxes[b] = counts[b] == 0 ? items[i].box : merge(boxes[b], items[i].box);
            ++counts[b];
        }
        // Cost of splitting after bin s: area(left) * count(left) + area(right) * count(right).
        float rightCost[kBins] = {};
        Aabb right{};
        int rightCount = 0;
        for (int b = kBins - 1; b > 0; --b) {
            if (counts[b] > 0) {
                right = rightCount == 0 ? boxes[b] : merge(right, boxes[b]);
                rightCount += counts[b];
            }
            rightCost[b] = rightCount > 0 ? halfArea(right) * static_cast<float>(rightCount) : 0.0f;
        }
        Aabb left{};
        int leftCount = 0, bestBin = 0;
        float bestCost = 0.0f;
        for (int b = 0; b + 1 < kBins; ++b) {
            if (counts[b] > 0) {
                left = leftCount == 0 ? boxes[b] : merge(left, boxes[b]);
                leftCount += counts[b];
            }
            if (leftCount == 0 || leftCount == end - begin) continue;
            float cost = halfArea(left) * static_cast<float>(leftCount) + rightCost[b + 1];
            if (bestBin == 0 || cost < bestCost) {
                bestCost = cost;
                bestBin = b + 1;
            }
        }
        if (bestBin == 0) return 0;
        BuildItem* middle = std::partition(items + begin, items + end,
                                           [&](const BuildItem& item) { return binOf(item) < bestBin; });
        return static_cast<int>(middle - items);
    }

    // Builds the subtree of items [begin, end) at the end of the node array.
    bool build(int begin, int end, int depth) {
        int index = nodes->size();
        nodes->push_back(BvhNode{});
        if (nodes->size() == index) return false;
        Aabb box = items[begin].box;
        Aabb centres{items[begin].centre, items[begin].centre};
        for (int i = begin + 1; i < end; ++i) {
            box = merge(box, items[i].box);
            centres = merge(centres, Aabb{items[i].centre, items[i].centre});
        }
        (*nodes)[index].box = box;
        if (end - begin <= kBvhLeafTriangles) {
            (*nodes)[index].first = begin;
            (*nodes)[index].count = end - begin;
            return true;
        }
        Vec3 extent = centres.max - centres.min;
        int axis = extent.x >= extent.y ? (extent.x >= extent.z ? 0 : 2) : (extent.y >= extent.z ? 1 : 2);
        // Near the depth limit the median keeps the rest of the tree balanced.
        int split = surfaceArea && depth < kMaxBvhDepth / 2 ? surfaceAreaSplit(begin, end, centres, axis) : 0;
        if (split <= begin || split >= end) split = medianSplit(begin, end, axis);
        if (!build(begin, split, depth + 1)) return false;
        (*nodes)[index].first = nodes->size();
        return build(split, end, depth + 1);
    }
};

bool buildHierarchy(TriangleMesh* mesh, bool surfaceArea, Allocator* allocator) {
    int n = mesh->triangles.size();
    mesh->nodes.clear();
    if (n == 0) return true;
    Array<BuildItem> items(allocator);
    items.resize(n);
    if (items.size() != n) return false;
    for (int t = 0; t < n; ++t) {
        Aabb box = triangleBox(mesh->triangles[t]);
        items[t] = {box, (box.min + box.max) * 0.5f, t};
    }
    mesh->nodes.reserve(2 * n - 1);
    HierarchyBuilder builder{items.data(), &mesh->nodes, surfaceArea};
    if (!builder.build(0, n, 1)) return false;
    // Triangles in leaf order, so a leaf's triangles sit side by side.
    Array<MeshTriangle> ordered(allocator);
    ordered.reserve(n);
    if (ordered.capacity() < n) return false;
    for (int i = 0; i < n; ++i) ordered.push_back(mesh->triangles[items[i].triangle]);
    mesh->triangles = std::move(ordered);
    return true;
}

}  // namespace

void beginMeshBuild(TriangleMesh* mesh) {
    mesh->triangles.clear();
    mesh->nodes.clear();
    mesh->droppedFaces = 0;
    mesh->built = false;
}

bool addMeshFace(TriangleMesh* mesh, int vertexCount, const float* vertices, int strideInBytes, int attribute) {
    if (vertexCount < 3 || vertices == nullptr) return true;
    if (strideInBytes < static_cast<int>(3 * sizeof(float))) strideInBytes = 3 * sizeof(float);
    Vec3 first = readVertex(vertices, strideInBytes, 0);
    for (int i = 1; i + 1 < vertexCount; ++i) {
        MeshTriangle t;
        t.vertices[0] = first;
        t.vertices[1] = readVertex(vertices, strideInBytes, i);
        t.vertices[2] = readVertex(vertices, strideInBytes, i + 1);
        t.attribute = attribute;
        if (!isFinite(t.vertices[0]) || !isFinite(t.vertices[1]) || !isFinite(t.vertices[2]) ||
            !hasArea(t.vertices[0], t.vertices[1], t.vertices[2], &t.normal) ||
            mesh->triangles.size() >= kMaxMeshTriangles) {
            ++mesh->droppedFaces;
            continue;
        }
        int before = mesh->triangles.size();
        mesh->triangles.push_back(t);
        if (mesh->triangles.size() == before) return false;
    }
    return true;
}

bool endMeshBuild(TriangleMesh* mesh, int optimize) {
    Allocator* allocator = mesh->allocator;
    if (!markSharedEdges(mesh, allocator) || !buildHierarchy(mesh, optimize != 0, allocator)) {
        mesh->triangles.clear();
        mesh->nodes.clear();
        mesh->built = true;
        return false;
    }
    mesh->built = true;
    return true;
}

Aabb meshBounds(const TriangleMesh& mesh) { return mesh.nodes.empty() ? Aabb{} : mesh.nodes[0].box; }

}  // namespace engine
