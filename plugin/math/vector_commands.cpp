// Vector registers: set, convert, normalise and read. Commands with a
// register number outside 1..4 do nothing (getters answer 0.0).
#include <cmath>

#include "frame/frame.h"
#include "math/registers.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// The register number is tested before the register is touched, so an invalid number leaves the
// four registers as they were.
void setRegister(int i, float x, float y, float z, float w) {
    if (isVectorRegister(i)) vectorRegister(i).Set(x, y, z, w);
}

// Works in place on x, y and z and leaves w alone; converting the same register twice therefore
// scales it twice.
void scaleRegister(int i, float factor) {
    if (!isVectorRegister(i)) return;
    Vector4& v = vectorRegister(i);
    v.x *= factor;
    v.y *= factor;
    v.z *= factor;
}

// The squared length is rounded to a float once, its square root taken in
// double precision; a zero vector becomes NaN, as the division gives.
void normalizeRegister(int i) {
    if (!isVectorRegister(i)) return;
    Vector4& v = vectorRegister(i);
    float s = static_cast<float>(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                 static_cast<double>(v.z) * v.z);
    // For (3, 4, 0) s is 25 and l is 5, so the register becomes (0.6, 0.8, 0); w is not part of
    // the length and stays.
    float l = static_cast<float>(std::sqrt(static_cast<double>(s)));
    v.x /= l;
    v.y /= l;
    v.z /= l;
}

// c counts x, y, z, w as 0..3. The float travels as its bit pattern in an unsigned long, which is
// how float results are declared.
unsigned long component(int i, int c) { return floatResult(isVectorRegister(i) ? vectorRegister(i)[c] : 0.0f); }

}  // namespace

// Forms without a register number work on register 1.
void KWZ_SetVector(float x, float y, float z, float w) { setRegister(1, x, y, z, w); }
void KWZ_SetVector(float x, float y, float z) { setRegister(1, x, y, z, 1.0f); }
void KWZ_SetVector(int i, float x, float y, float z, float w) { setRegister(i, x, y, z, w); }
// Four arguments fit two forms: a leading int selects a register and w becomes 1, a leading float
// is x of register 1 and the last value is w.
void KWZ_SetVector(int i, float x, float y, float z) { setRegister(i, x, y, z, 1.0f); }

void KWZ_SetVectortoRadians() { scaleRegister(1, DegToRad); }
void KWZ_SetVectortoRadians(int i) { scaleRegister(i, DegToRad); }
void KWZ_SetVectortoDegrees() { scaleRegister(1, RadToDeg); }
void KWZ_SetVectortoDegrees(int i) { scaleRegister(i, RadToDeg); }

void KWZ_NormalizeVector() { normalizeRegister(1); }
void KWZ_NormalizeVector(int i) { normalizeRegister(i); }

unsigned long KWZ_GetVector_X() { return component(1, 0); }
unsigned long KWZ_GetVector_Y() { return component(1, 1); }
unsigned long KWZ_GetVector_Z() { return component(1, 2); }
unsigned long KWZ_GetVector_W() { return component(1, 3); }
unsigned long KWZ_GetVector_X(int i) { return component(i, 0); }
unsigned long KWZ_GetVector_Y(int i) { return component(i, 1); }
unsigned long KWZ_GetVector_Z(int i) { return component(i, 2); }
unsigned long KWZ_GetVector_W(int i) { return component(i, 3); }
