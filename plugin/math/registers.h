// The vector registers 1..4 and the matrix register, through which vectors
// and matrices travel between BASIC programs and commands.
#pragma once

#include "math/vector4.h"

namespace kwz {

constexpr int kVectorRegisterCount = 4;

extern Vector4 vectorRegisters[kVectorRegisterCount];
extern Matrix4 matrixRegister;

// Register i (1..4); the caller has checked the number.
inline Vector4& vectorRegister(int i) { return vectorRegisters[i - 1]; }
inline bool isVectorRegister(int i) { return i >= 1 && i <= kVectorRegisterCount; }

}  // namespace kwz
