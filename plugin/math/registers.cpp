/*
 * Defines the storage of the vector and matrix registers, zero at start.
 */
#include "math/registers.h"

namespace kwz {

Vector4 vectorRegisters[kVectorRegisterCount];
Matrix4 matrixRegister;

}  // namespace kwz
