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

// Edge ends are compared on a grid of kWeldFraction of the mesh's reach, so
// neighbours whose shared corners were computed apart (x0 + cell against
// x1 for the next cell) still meet. Corners that round to different cells
// leave their edge active: a small bump at worst, never a missed contact.
// Grid coordinates stay within +-1 / kWeldFraction, well inside 32 bits.
struct GridPoint {
    int32_t x, y, z;
};

bool samePoint(const GridPoint& a, const GridPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

int32_t roundToGrid(float v) { return static_cast<int32_t>(v >= 0.0f ? v + 0.5f : v - 0.5f); }

// A strong mix per coordinate (the splitmix64 finaliser), so that the sum
// of two points' hashes says nothing about the points' sum.
uint64_t mix(uint64_t h) {
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

uint64_t mixPoint(const GridPoint& p) {
    uint64_t h = mix(static_cast<uint32_t>(p.x));
    h = mix(h ^ static_cast<uint32_t>(p.y));
    return mix(h ^ static_cast<uint32_t>(p.z));
}

// Edge e of triangle t is record 3 t + e. A hash table (open addressing,
// at most half full) gathers the records of each edge, found by the hash of
// its unordered end points: the first two and how many there are.
struct EdgeSlot {
    int32_t first = -1;
    int32_t second = -1;
    int32_t count = 0;
};

// An edge shared by exactly two triangles wound the same way round is
// inactive when the surface is flat there (within kFlatEdgeCosine) or bends
// inwards; every other edge stays active.
bool markSharedEdges(TriangleMesh* mesh, Allocator* allocator) {
    int n = mesh->triangles.size();
    float reach = 1.0f;
    for (const MeshTriangle& t : mesh->triangles) {
        for (const Vec3& v : t.vertices) {
            for (int i = 0; i < 3; ++i) reach = std::fabs(v[i]) > reach ? std::fabs(v[i]) : reach;
        }
    }
    float inverseCell = 1.0f / (kWeldFraction * reach);
    Array<GridPoint> corners(allocator);
    int size = 1;
    while (size < 6 * n) size <<= 1;
    Array<EdgeSlot> table(allocator);
    corners.resize(3 * n);
    table.resize(size);
    if (corners.size() != 3 * n || table.size() != size) return false;
    for (int t = 0; t < n; ++t) {
        for (int k = 0; k < 3; ++k) {
            const Vec3& v = mesh->triangles[t].vertices[k];
            corners[3 * t + k] = {roundToGrid(v.x * inverseCell), roundToGrid(v.y * inverseCell),
                                  roundToGrid(v.z * inverseCell)};
        }
    }
    auto start = [&](int r) -> const GridPoint& { return corners[r]; };
    auto end = [&](int r) -> const GridPoint& { return corners[r - r % 3 + (r + 1) % 3]; };
    auto sameUnordered = [&](int r0, int r1) {
        return (samePoint(start(r0), start(r1)) && samePoint(end(r0), end(r1))) ||
               (samePoint(start(r0), end(r1)) && samePoint(end(r0), start(r1)));
    };
    for (int r = 0; r < 3 * n; ++r) {
        uint64_t slot = (mixPoint(start(r)) + mixPoint(end(r))) & static_cast<uint64_t>(size - 1);
        while (table[static_cast<int>(slot)].count > 0 && !sameUnordered(table[static_cast<int>(slot)].first, r)) {
            slot = (slot + 1) & static_cast<uint64_t>(size - 1);
        }
        EdgeSlot& entry = table[static_cast<int>(slot)];
        if (entry.count == 0) entry.first = r;
        if (entry.count == 1) entry.second = r;
        ++entry.count;
    }
    for (const EdgeSlot& entry : table) {
        if (entry.count != 2) continue;
        int r0 = entry.first, r1 = entry.second;
        int t0 = r0 / 3, e0 = r0 % 3, t1 = r1 / 3, e1 = r1 % 3;
        // The same edge run the other way round, by another triangle.
        if (t0 == t1 || !samePoint(start(r0), end(r1)) || samePoint(start(r0), end(r0))) continue;
        MeshTriangle& first = mesh->triangles[t0];
        MeshTriangle& second = mesh->triangles[t1];
        const Vec3& opposite = second.vertices[(e1 + 2) % 3];
        float bend = dot(first.normal, opposite - first.vertices[e0]);
        bool flat = dot(first.normal, second.normal) >= kFlatEdgeCosine;
        if (flat || bend > 0.0f) {
            first.activeEdges &= ~(1u << e0);
            second.activeEdges &= ~(1u << e1);
        }
    }
    return true;
}

// ---- Hierarchy -------------------------------------------------------------

// Boxes of finite triangles grown in place: plain comparisons, no NaN rule
// (fmin and fmax are calls, and growing boxes is most of the build).
inline void growBox(Aabb& box, const Vec3& low, const Vec3& high) {
    box.min.x = low.x < box.min.x ? low.x : box.min.x;
    box.min.y = low.y < box.min.y ? low.y : box.min.y;
    box.min.z = low.z < box.min.z ? low.z : box.min.z;
    box.max.x = high.x > box.max.x ? high.x : box.max.x;
    box.max.y = high.y > box.max.y ? high.y : box.max.y;
    box.max.z = high.z > box.max.z ? high.z : box.max.z;
}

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
            if (counts[b] == 0) {
                boxes[b] = items[i].box;
            } else {
                growBox(boxes[b], items[i].box.min, items[i].box.max);
            }
            ++counts[b];
        }
        // Cost of splitting after bin s: area(left) * count(left) + area(right) * count(right).
        float rightCost[kBins] = {};
        Aabb right{};
        int rightCount = 0;
        for (int b = kBins - 1; b > 0; --b) {
            if (counts[b] > 0) {
                if (rightCount == 0) {
                    right = boxes[b];
                } else {
                    growBox(right, boxes[b].min, boxes[b].max);
                }
                rightCount += counts[b];
            }
            rightCost[b] = rightCount > 0 ? halfArea(right) * static_cast<float>(rightCount) : 0.0f;
        }
        Aabb left{};
        int leftCount = 0, bestBin = 0;
        float bestCost = 0.0f;
        for (int b = 0; b + 1 < kBins; ++b) {
            if (counts[b] > 0) {
                if (leftCount == 0) {
                    left = boxes[b];
                } else {
                    growBox(left, boxes[b].min, boxes[b].max);
                }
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
            growBox(box, items[i].box.min, items[i].box.max);
            growBox(centres, items[i].centre, items[i].centre);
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
