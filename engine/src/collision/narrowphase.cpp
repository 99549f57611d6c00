#include "collision/narrowphase.h"

#include <utility>

#include "collision/convex_pairs.h"
#include "core/settings.h"

namespace engine {

namespace {

bool isConvex(const Shape* shape) { return shape->type == ShapeType::Sphere || shape->type == ShapeType::Box; }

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
// 16..23, the B side in bits 24..31. Convex ids stay below bit 16, so the ids
// of different children differ; nested compounds add their marks up.
uint32_t childMark(int child, bool sideB) { return static_cast<uint32_t>(child + 1) << (sideB ? 24 : 16); }

// Keeps `capacity` of the n points in place: the deepest first, then each
// time the point farthest from those kept, so the kept points span the
// whole patch. Ties go to the earlier point, so the choice is deterministic.
int reducePoints(ContactPoint* points, int n, int capacity) {
    if (n <= capacity) return n;
    int deepest = 0;
    for (int i = 1; i < n; ++i) {
        if (points[i].depth > points[deepest].depth) deepest = i;
    }
    std::swap(points[0], points[deepest]);
    // nearest[i]: squared distance from point i to the nearest kept point.
    float nearest[kCompoundScratchPoints];
    for (int i = 1; i < n; ++i) nearest[i] = lengthSquared(points[i].position - points[0].position);
    for (int kept = 1; kept < capacity; ++kept) {
        int farthest = kept;
        for (int i = kept + 1; i < n; ++i) {
            if (nearest[i] > nearest[farthest]) farthest = i;
        }
        std::swap(points[kept], points[farthest]);
        std::swap(nearest[kept], nearest[farthest]);
        for (int i = kept + 1; i < n; ++i) {
            float d = lengthSquared(points[i].position - points[kept].position);
            if (d < nearest[i]) nearest[i] = d;
        }
    }
    return capacity;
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
        uint32_t mark = childMark(i, !splitA);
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

    // Triangle trees have no pair routine here: they touch nothing.
    if (!isConvex(a) || !isConvex(b)) return 0;

    ContactPoint points[kMaxConvexContacts];
    int count = collideConvex(a, ta * a->offset, b, tb * b->offset, points);
    if (count > capacity) count = capacity;
    for (int i = 0; i < count; ++i) out[i] = points[i];
    return count;
}

}  // namespace engine
