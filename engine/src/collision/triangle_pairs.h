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

// Feature-id bit of a sphere point that took the face normal at an inactive
// edge or vertex: the neighbour whose face lies under the sphere gives the
// same support, so the mesh routine keeps such points only when no triangle
// touches the sphere with its face or a real edge.
constexpr uint32_t kInactiveFeatureBit = 0x8000u;

// At most one point.
int collideSphereTriangle(const MeshTriangle& triangle, float radius, const Vec3& center, ContactPoint* out);
// At most kMaxTriangleContacts points; box is the box's placement in the
// mesh's frame.
int collideBoxTriangle(const MeshTriangle& triangle, const Vec3& halfExtents, const Transform& box, ContactPoint* out);

}  // namespace engine
