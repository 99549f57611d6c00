/*
 * Builds collision shapes from an allocator, counts references to them and answers geometric
 * questions about them. A shape starts with one reference owned by its caller, a compound adds one
 * for each child entry it stores, and the release that reaches zero passes down to those children.
 * The bounds, volume and thickness queries recurse through compounds, but only the bounds depend
 * on placement, composing offsets on the way down.
 */
#include "collision/shape.h"

#include "core/settings.h"

namespace engine {

namespace {

// fmax maps NaN to the lower bound.
float clampExtent(float e) { return std::fmin(std::fmax(e, kMinShapeExtent), kMaxShapeExtent); }

Shape* createShape(Allocator* allocator, ShapeType type, const Transform& offset) {
    Shape* shape = allocator->create<Shape>(allocator);
    if (!shape) return nullptr;
    shape->type = type;
    shape->offset = offset;
    return shape;
}

// Box of the box (local half sizes h) under rotation r: each world half size
// is |r| * h.
Vec3 rotatedHalfExtents(const Mat33& r, const Vec3& h) {
    // Each column is a local axis in world space, and the absolute values pick the farthest corner
    // per world axis. A unit half-size cube turned 45 degrees about z reaches 0.707 + 0.707 =
    // 1.414 along x.
    return absVec(r.c0) * h.x + absVec(r.c1) * h.y + absVec(r.c2) * h.z;
}

}  // namespace

Shape* createSphere(Allocator* allocator, float radius, const Transform& offset) {
    Shape* shape = createShape(allocator, ShapeType::Sphere, offset);
    if (shape) shape->radius = clampExtent(radius);
    return shape;
}

Shape* createBox(Allocator* allocator, const Vec3& size, const Transform& offset) {
    Shape* shape = createShape(allocator, ShapeType::Box, offset);
    if (shape) {
        // The clamp applies after halving, so the shortest possible edge is twice kMinShapeExtent.
        shape->halfExtents = {clampExtent(0.5f * size.x), clampExtent(0.5f * size.y), clampExtent(0.5f * size.z)};
    }
    return shape;
}

Shape* createCompound(Allocator* allocator, Shape* const* children, int count) {
    Shape* shape = createShape(allocator, ShapeType::Compound, Transform{});
    if (!shape) return nullptr;
    shape->children.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!children[i]) continue;
        int before = shape->children.size();
        shape->children.push_back(children[i]);
        // An unchanged size is the sign that the array could not grow. The release then gives back
        // just the references taken so far, since a child is retained only after it is stored. A
        // child listed twice is stored and retained twice, which matches the release loop.
        if (shape->children.size() == before) {
            releaseShape(allocator, shape);
            return nullptr;
        }
        retainShape(children[i]);
    }
    return shape;
}

Shape* createTree(Allocator* allocator) {
    Shape* shape = createShape(allocator, ShapeType::Tree, Transform{});
    if (!shape) return nullptr;
    shape->mesh = allocator->create<TriangleMesh>(allocator);
    if (!shape->mesh) {
        allocator->destroy(shape);
        return nullptr;
    }
    // An empty tree counts as built, so writeMesh accepts it before any faces are added.
    shape->mesh->built = true;
    return shape;
}

void retainShape(Shape* shape) { ++shape->referenceCount; }

void releaseShape(Allocator* allocator, Shape* shape) {
    if (--shape->referenceCount > 0) return;
    for (Shape* child : shape->children) releaseShape(allocator, child);
    allocator->destroy(shape->mesh);
    allocator->destroy(shape);
}

Aabb computeAabb(const Shape* shape, const Transform& bodyTransform) {
    Transform t = bodyTransform * shape->offset;
    switch (shape->type) {
        case ShapeType::Sphere: {
            Vec3 r{shape->radius, shape->radius, shape->radius};
            return {t.position - r, t.position + r};
        }
        case ShapeType::Box: {
            Vec3 h = rotatedHalfExtents(t.rotation, shape->halfExtents);
            return {t.position - h, t.position + h};
        }
        case ShapeType::Compound: {
            if (shape->children.empty()) return {t.position, t.position};
            // Starting from the first child keeps the compound's origin out of the box: a lone
            // unit sphere at x = 10 gives 9 to 11, not 0 to 11.
            Aabb box = computeAabb(shape->children[0], t);
            for (int i = 1; i < shape->children.size(); ++i) box = merge(box, computeAabb(shape->children[i], t));
            return box;
        }
        case ShapeType::Tree: {
            Aabb local = meshBounds(*shape->mesh);
            // Turns the mesh's local box rather than its vertices, so the result encloses the mesh
            // but can be loose.
            Vec3 center = apply(t, (local.min + local.max) * 0.5f);
            Vec3 h = rotatedHalfExtents(t.rotation, (local.max - local.min) * 0.5f);
            return {center - h, center + h};
        }
    }
    return {t.position, t.position};
}

float shapeVolume(const Shape* shape) {
    switch (shape->type) {
        case ShapeType::Sphere:
            return (4.0f / 3.0f) * 3.14159265f * shape->radius * shape->radius * shape->radius;
        case ShapeType::Box:
            return 8.0f * shape->halfExtents.x * shape->halfExtents.y * shape->halfExtents.z;
        case ShapeType::Compound: {
            float volume = 0.0f;
            for (const Shape* child : shape->children) volume += shapeVolume(child);
            return volume;
        }
        case ShapeType::Tree:
            break;
    }
    return 0.0f;
}

float shapeThickness(const Shape* shape) {
    switch (shape->type) {
        case ShapeType::Sphere:
            return shape->radius;
        case ShapeType::Box:
            return std::fmin(shape->halfExtents.x, std::fmin(shape->halfExtents.y, shape->halfExtents.z));
        case ShapeType::Compound: {
            // Stays at this upper limit for a compound that is empty or holds only trees.
            float thinnest = kMaxShapeExtent;
            for (const Shape* child : shape->children) thinnest = std::fmin(thinnest, shapeThickness(child));
            return thinnest;
        }
        case ShapeType::Tree:
            break;
    }
    return kMaxShapeExtent;
}

}  // namespace engine
