// Segment casts against placed shapes.
#pragma once

#include "collision/shape.h"
#include "core/math.h"

namespace engine {

// First hit of the segment p0 -> p1 with the shape placed by the body
// transform: *t in [0, 1] along the segment and the outward world normal of
// the surface hit. Shapes are solid: a segment that starts inside a shape does
// not hit it (it can only leave), as a ray query that skips the body it
// starts in expects. A compound reports its nearest child hit; a tree its
// nearest face met from the side the face looks to. Returns false,
// leaving *t and *normal untouched, when nothing is hit.
bool rayCast(const Shape* shape, const Transform& bodyTransform, Vec3 p0, Vec3 p1, float* t, Vec3* normal);

}  // namespace engine
