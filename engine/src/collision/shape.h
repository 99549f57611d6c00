// Collision shapes: reference counted, shared by any number of bodies, and
// immutable after creation except for a tree's faces, which its builds
// replace. A shape's world placement is body transform * offset.
#pragma once

#include "collision/aabb.h"
#include "collision/triangle_mesh.h"
#include "core/math.h"
#include "core/memory.h"

namespace engine {

enum class ShapeType { Sphere, Box, Compound, Tree };

struct Shape {
    explicit Shape(Allocator* allocator) : children(allocator) {}

    ShapeType type = ShapeType::Sphere;
    int referenceCount = 1;
    Transform offset;         // shape frame in the body frame
    float radius = 0.0f;      // sphere
    Vec3 halfExtents;         // box
    Array<Shape*> children;   // compound: each child holds one reference
    TriangleMesh* mesh = nullptr;  // tree: its triangles, owned
};

// Each returns a shape holding one reference for the caller, or null when the
// allocator fails. Sizes are clamped to [kMinShapeExtent, kMaxShapeExtent]
// (radius, half sizes), so zero, negative or NaN sizes give a tiny shape.
Shape* createSphere(Allocator* allocator, float radius, const Transform& offset);
// size: full edge lengths along the shape's x, y, z.
Shape* createBox(Allocator* allocator, const Vec3& size, const Transform& offset);
// Takes a reference on every non-null child; null children are skipped. The
// compound's own offset is the identity (children carry theirs). A compound
// of no children is legal: it has a zero volume and touches nothing.
Shape* createCompound(Allocator* allocator, Shape* const* children, int count);

// A tree of no faces. Trees are static: a body holding one never moves.
Shape* createTree(Allocator* allocator);

void retainShape(Shape* shape);
// Drops one reference; at zero the shape is freed and its children released.
void releaseShape(Allocator* allocator, Shape* shape);

// World box of the shape placed by the body transform. An empty compound
// gives a zero-size box at the body position.
Aabb computeAabb(const Shape* shape, const Transform& bodyTransform);
// Compound: the sum of its children, counting overlaps twice. A tree, a
// surface, has none.
float shapeVolume(const Shape* shape);
// Half the thinnest extent of the shape: how far another body can reach
// into it before it has reached through. A compound takes its thinnest
// child; a tree is a surface and gives kMaxShapeExtent (its partner's
// thickness bounds the reach).
float shapeThickness(const Shape* shape);

}  // namespace engine
