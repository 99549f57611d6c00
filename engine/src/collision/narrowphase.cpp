#include "collision/narrowphase.h"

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

}  // namespace

int collide(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, ContactPoint* out, int capacity) {
    if (capacity <= 0) return 0;

    if (a->type == ShapeType::Compound || b->type == ShapeType::Compound) {
        bool splitA = a->type == ShapeType::Compound;
        const Shape* compound = splitA ? a : b;
        const Shape* other = splitA ? b : a;
        Transform childPlacement = (splitA ? ta : tb) * compound->offset;
        Aabb otherBox = expand(computeAabb(other, splitA ? tb : ta), kContactMargin);
        int count = 0;
        for (int i = 0; i < compound->children.size() && count < capacity; ++i) {
            const Shape* child = compound->children[i];
            if (!overlaps(computeAabb(child, childPlacement), otherBox)) continue;
            int added = splitA ? collide(child, childPlacement, b, tb, out + count, capacity - count)
                               : collide(a, ta, child, childPlacement, out + count, capacity - count);
            uint32_t mark = childMark(i, !splitA);
            for (int k = count; k < count + added; ++k) out[k].featureId += mark;
            count += added;
        }
        return count;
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
