// Contact generation between two convex primitives, each given by its world
// placement (body transform * shape offset). Each writes at most
// kMaxConvexContacts points with normals from the first shape to the second
// and returns their count. Used by narrowphase.cpp only.
#pragma once

#include "collision/narrowphase.h"

namespace engine {

int collideSpheres(float radiusA, const Vec3& centerA, float radiusB, const Vec3& centerB, ContactPoint* out);
int collideSphereBox(float radius, const Vec3& center, const Vec3& halfExtents, const Transform& box, ContactPoint* out);
int collideBoxes(const Vec3& halfA, const Transform& boxA, const Vec3& halfB, const Transform& boxB, ContactPoint* out);

}  // namespace engine
