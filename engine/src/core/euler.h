// Euler angles in radians for the API's row-vector matrices:
// matrix = Rx(x) * Ry(y) * Rz(z), so x is applied first.
#pragma once

#include "core/math.h"

namespace engine {

// Rotation of the three angles; translation zero.
Transform eulerToTransform(const Vec3& angles);
// The inverse: y in [-pi/2, pi/2], x and z in (-pi, pi]. At y = +-pi/2 only
// x - z (or x + z) is defined; z is then 0 and x carries the whole turn.
Vec3 eulerFromRotation(const Mat33& rotation);

}  // namespace engine
