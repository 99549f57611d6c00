// Principal moments of inertia of simple solids into vector register 1.
// Each formula is evaluated in double precision and rounded to a float once.
#include "math/registers.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// Register 1 keeps its old w, since only x, y and z are written.
void storeMoments(double ixx, double iyy, double izz) {
    Vector4& r = vectorRegister(1);
    r.x = static_cast<float>(ixx);
    r.y = static_cast<float>(iyy);
    r.z = static_cast<float>(izz);
}

// Sizes are full side lengths. Mass 12 with sides 1, 2 and 3 gives (4 + 9) * 12 / 12 = 13, then 10
// and 5.
void storeBox(double mass, double sx, double sy, double sz) {
    storeMoments((sy * sy + sz * sz) * mass / 12.0, (sx * sx + sz * sz) * mass / 12.0,
                 (sx * sx + sy * sy) * mass / 12.0);
}

}  // namespace

void KWZ_CalculateMISphereSolid(float mass, float radius) {
    double i = 2.0 * mass * (static_cast<double>(radius) * radius) / 5.0;
    storeMoments(i, i, i);
}

void KWZ_CalculateMISphereHollow(float mass, float radius) {
    double i = 2.0 * mass * (static_cast<double>(radius) * radius) / 3.0;
    storeMoments(i, i, i);
}

void KWZ_CalculateMIBoxSolid(float mass, float sx, float sy, float sz) { storeBox(mass, sx, sy, sz); }

void KWZ_CalculateMIBoxSolid(float mass) {
    // The sizes come from the register that receives the result. They are passed on by value, so
    // writing the moments cannot disturb the inputs.
    const Vector4& size = vectorRegister(1);
    storeBox(mass, size.x, size.y, size.z);
}

void KWZ_CalculateMICubeSolid(float mass, float side) {
    // The box formula with equal sides: (s * s + s * s) / 12 is s * s / 6.
    double i = static_cast<double>(side) * side * mass / 6.0;
    storeMoments(i, i, i);
}

void KWZ_CalculateMICylinderSolid(float mass, float radius, float height) {
    double r2 = static_cast<double>(radius) * radius;
    // The cylinder's axis is z: mass 12, radius 1 and height 2 give 7 across and 6 about the axis.
    double across = (r2 * 3.0 + static_cast<double>(height) * height) * mass / 12.0;
    storeMoments(across, across, r2 * mass / 2.0);
}
