// Contacts of a sphere or a box with a triangle mesh: the triangles the
// hierarchy finds near the shape, each pair's points gathered, duplicates
// of a point two triangles share merged, then reduced to the capacity.
#pragma once

#include "collision/narrowphase.h"
#include "collision/shape.h"
#include "collision/triangle_mesh.h"

namespace engine {

// Bits of a mesh contact's feature id: the triangle pair's own feature in
// the low kMeshFeatureShift bits, the triangle index + 1 above them.
constexpr int kMeshFeatureShift = 16;

// mesh and convex are given by their world placements (body transform *
// shape offset); convex is a sphere or a box. Normals point from the mesh to
// the convex shape. Writes at most capacity points, in world space.
int collideMeshConvex(const TriangleMesh& mesh, const Transform& meshPlacement, const Shape* convex,
                      const Transform& convexPlacement, ContactPoint* out, int capacity);

}  // namespace engine
