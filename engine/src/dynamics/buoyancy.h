// Buoyancy of a body in a liquid whose surface is a plane.
#pragma once

#include "core/math.h"

namespace engine {

struct Body;

using BuoyancyPlaneCallback = int (*)(void* context, const float* globalSpaceMatrix, float* globalSpacePlane);

// Asks the callback for the surface (a, b, c, d: a x + b y + c z + d = 0,
// the normal pointing out of the liquid), then adds to the accumulators the
// weight of the displaced liquid, -density * V * gravity, at the centroid
// of the submerged part, and drag of linearViscosity * f * m per unit of
// velocity and angularViscosity * f * I per unit of angular velocity, f
// being the submerged fraction of the shape's volume (so viscosities are
// rates in 1/s, kept within [0, kMaxLiquidViscosity]: drag never adds
// energy). A zero plane normal, a refusing callback or any non-finite
// value adds nothing.
void addBuoyancyForce(Body& body, float density, float linearViscosity, float angularViscosity, const Vec3& gravity,
                      BuoyancyPlaneCallback planeCallback, void* context);

}  // namespace engine
