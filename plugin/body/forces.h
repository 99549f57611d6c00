// The standard gravity and the per-unit-mass rule and buoyancy shared by the
// body force callback and the rag-doll force callback.
#pragma once

#include "body/body_table.h"

namespace kwz {

// (0, -20, 0, 1) at start-up; set by KWZ_SetStandardGravity.
extern Vector4 standardGravity;

// A vector whose w is exactly 1 holds values per unit of mass: x, y and z
// times the mass; any other w leaves it as it is.
Vector4 perUnitMass(Vector4 v, float mass);

// Buoyancy of the entry's mode: 1 the standard liquid, 2 or more the
// entry's own, 0 or less none. Only inside a force callback.
void addBuoyancy(const NewtonBody* body, BodyRecord& record);

}  // namespace kwz
