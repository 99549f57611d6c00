#include "collision/narrowphase.h"

#include "collision/contact_reduction.h"
#include "collision/convex_pairs.h"
#include "collision/mesh_pairs.h"
#include "core/settings.h"

namespace engine {

namespace {

// Both shapes convex, given by their world placements.
int collideConvex(const Shape* a, const Transform& wa, const Shape* b, const Transform& wb, ContactPoint* out) {
    if (a->type == ShapeType::Sphere) {
        if (b->type == ShapeType::Sphere) return collideSpheres(a->radius, wa.position, b->radius, wb.position, out);
        return collideSphereBox(a->radius, wa.position, b->halfExtents, wb, out);
    }
    if (b->type == ShapeType::Box) return collideBoxes(a->halfExtents, wa, b->halfExtents, wb, out);
    int count = collideSphereBox(b->radius, wb.position, a->halfExtents, wa, out);
    for (int i = 0; i < count; ++i) out[i].normal = -out[i].normal;
    return count;
}

// Child i of a compound marks its points' feature ids: the A side in bits
// 16..39, the B side in bits 40..63. Convex ids stay below bit 16, so the ids
// of different children differ; nested compounds add their marks up.
constexpr int kSideAShift = 16;
constexpr int kSideBShift = 40;
uint64_t childMark(int child, bool sideB) {
    return static_cast<uint64_t>(child + 1) << (sideB ? kSideBShift : kSideAShift);
}

// Tree against a sphere or a box (a compound is split before). The mesh
// routine names triangles on side A; a tree on side B moves the mark there
// and turns the normals round.
int collideTree(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, ContactPoint* out,
                int capacity) {
    bool treeA = a->type == ShapeType::Tree;
    const Shape* tree = treeA ? a : b;
    const Shape* other = treeA ? b : a;
    int count = collideMeshConvex(*tree->mesh, (treeA ? ta : tb) * tree->offset, other,
                                  (treeA ? tb : ta) * other->offset, out, capacity);
    if (!treeA) {
        for (int i = 0; i < count; ++i) {
            uint64_t id = out[i].featureId;
            out[i].featureId = (id & 0xFFFFu) | ((id >> kSideAShift) << kSideBShift);
            out[i].normal = -out[i].normal;
        }
    }
    return count;
}

int collideCompound(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, ContactPoint* out,
                    int capacity) {
    bool splitA = a->type == ShapeType::Compound;
    const Shape* compound = splitA ? a : b;
    const Shape* other = splitA ? b : a;
    Transform childPlacement = (splitA ? ta : tb) * compound->offset;
    Aabb otherBox = expand(computeAabb(other, splitA ? tb : ta), kContactMargin);
    // Every child's points are gathered, reduced whenever the next child
    // might not fit, and reduced to the capacity at the end.
    if (capacity > kCompoundScratchPoints / 2) capacity = kCompoundScratchPoints / 2;
    ContactPoint scratch[kCompoundScratchPoints];
    int count = 0;
    for (int i = 0; i < compound->children.size(); ++i) {
        const Shape* child = compound->children[i];
        if (!overlaps(computeAabb(child, childPlacement), otherBox)) continue;
        if (kCompoundScratchPoints - count < capacity) count = reducePoints(scratch, count, capacity);
        int added = splitA ? collide(child, childPlacement, b, tb, scratch + count, capacity)
                           : collide(a, ta, child, childPlacement, scratch + count, capacity);
        uint64_t mark = childMark(i, !splitA);
        for (int k = count; k < count + added; ++k) scratch[k].featureId += mark;
        count += added;
    }
    count = reducePoints(scratch, count, capacity);
    for (int k = 0; k < count; ++k) out[k] = scratch[k];
    return count;
}

}  // namespace

int collide(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, ContactPoint* out, int capacity) {
    if (capacity <= 0) return 0;
    if (a->type == ShapeType::Compound || b->type == ShapeType::Compound) {
        return collideCompound(a, ta, b, tb, out, capacity);
    }

    if (a->type == ShapeType::Tree && b->type == ShapeType::Tree) return 0;
    if (a->type == ShapeType::Tree || b->type == ShapeType::Tree) return collideTree(a, ta, b, tb, out, capacity);

    ContactPoint points[kMaxConvexContacts];
    int count = collideConvex(a, ta * a->offset, b, tb * b->offset, points);
    if (count > capacity) count = capacity;
    for (int i = 0; i < count; ++i) out[i] = points[i];
    return count;
}

}  // namespace engine
