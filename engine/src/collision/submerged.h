// The part of a placed shape below a liquid surface, for buoyancy.
#pragma once

#include "collision/shape.h"
#include "core/math.h"

namespace engine {

// Exact volume of the part of the shape where dot(planeNormal, x) + planeD < 0
// (the normal points out of the liquid; it need not be unit) and its world
// centroid. A zero normal gives 0. Compound children are summed, so where
// children overlap that volume counts twice. When the volume is 0 the centroid
// is the shape's world origin. Never NaN for finite input.
float submergedVolume(const Shape* shape, const Transform& bodyTransform, Vec3 planeNormal, float planeD, Vec3* centroid);

}  // namespace engine
