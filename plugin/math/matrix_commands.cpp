// The matrix register: building, row copies and Euler angles.
#include "math/registers.h"
#include "newton_api.h"
#include "resources/commands.h"

using namespace kwz;

// Angles are in degrees and are converted for the engine: 90 becomes about 1.5708.
void KWZ_BuildMatrix(float rx, float ry, float rz, float px, float py, float pz) {
    Vector4 position(px, py, pz, 1.0f);
    Vector4 rotation;
    rotation.x = rx * DegToRad;
    rotation.y = ry * DegToRad;
    rotation.z = rz * DegToRad;
    NewtonSetEulerAngle(&rotation.x, matrixRegister.data());
    // The position goes in after the engine call, so the row holds it whatever that call writes
    // there.
    matrixRegister.pos = position;
}

void KWZ_GetMatrix() {
    // The array is indexed from 0, so register 1 gets the top row and register 4 the position.
    for (int i = 0; i < 4; ++i) vectorRegisters[i] = matrixRegister.Row(i);
}

void KWZ_SetMatrix() {
    for (int i = 0; i < 4; ++i) matrixRegister.Row(i) = vectorRegisters[i];
}

void KWZ_SetMatrixTopRow() { matrixRegister.top = vectorRegister(1); }
void KWZ_SetMatrixMidRow() { matrixRegister.mid = vectorRegister(1); }
void KWZ_SetMatrixBotRow() { matrixRegister.bot = vectorRegister(1); }
void KWZ_SetMatrixPosRow() { matrixRegister.pos = vectorRegister(1); }
void KWZ_SetMatrixIdentityMatrix() { matrixRegister = IdentityMatrix(); }
void KWZ_SetMatrixZeroMatrix() { matrixRegister = ZeroMatrix(); }

// Unlike KWZ_BuildMatrix, this converts nothing: register 1 must already hold radians.
void KWZ_NewtonSetEulerAngle() { NewtonSetEulerAngle(&vectorRegister(1).x, matrixRegister.data()); }
void KWZ_NewtonGetEulerAngle() { NewtonGetEulerAngle(matrixRegister.data(), &vectorRegister(1).x); }
