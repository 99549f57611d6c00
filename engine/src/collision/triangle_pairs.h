// Contacts of a sphere or a box with one mesh triangle, in the mesh's frame,
// normals from the triangle towards the convex shape. Triangles are
// one-sided: a shape whose centre lies behind the triangle's plane does not
// touch it. A contact whose nearest triangle feature is an inactive edge, or
// a vertex between two inactive edges, takes the face normal.
#pragma once

#include "collision/narrowphase.h"
#include "collision/triangle_mesh.h"

namespace engine {

// Most points one triangle gives: a box face clipped by a triangle.
constexpr int kMaxTriangleContacts = 8;

// At most one point.
int collideSphereTriangle(const MeshTriangle& triangle, float radius, const Vec3& center, ContactPoint* out);
// At most kMaxTriangleContacts points; box is the box's placement in the
// mesh's frame.
int collideBoxTriangle(const MeshTriangle& triangle, const Vec3& halfExtents, const Transform& box, ContactPoint* out);

}  // namespace engine
