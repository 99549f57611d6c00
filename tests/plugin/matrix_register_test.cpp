// The matrix register, its row copies and the Euler angle conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin_harness.h"

using kwz_test::Plugin;
using kwz_test::bitsOf;

namespace {

// Writes the matrix register by one command and reads it back through the vector registers, then
// compares rows exactly or within a small tolerance. No test here creates a world, as these
// commands work on the registers alone. readMatrix is the common way out: it copies the matrix
// into registers 1 to 4 and so overwrites what a test had put there, which some tests rely on. The
// Euler tests use register 1 for the angles and the matrix register for the rotation.
struct Matrix {
    float m[4][4];
};

// The matrix register through the vector registers, as a BASIC program reads it.
Matrix readMatrix(Plugin& kwz) {
    kwz.call("KWZ_GetMatrix");
    Matrix out;
    // Rows count from 0 and registers from 1, so row 3, the position, comes from register 4.
    for (int r = 0; r < 4; ++r) {
        out.m[r][0] = kwz.callF("KWZ_GetVector_X", r + 1);
        out.m[r][1] = kwz.callF("KWZ_GetVector_Y", r + 1);
        out.m[r][2] = kwz.callF("KWZ_GetVector_Z", r + 1);
        out.m[r][3] = kwz.callF("KWZ_GetVector_W", r + 1);
    }
    return out;
}

// Compares exactly, except that 0 and -0 count as equal, so a negated sine of zero still matches
// an expected 0.
void expectRow(const Matrix& m, int r, float x, float y, float z, float w) {
    EXPECT_EQ(m.m[r][0], x) << "row " << r;
    EXPECT_EQ(m.m[r][1], y) << "row " << r;
    EXPECT_EQ(m.m[r][2], z) << "row " << r;
    EXPECT_EQ(m.m[r][3], w) << "row " << r;
}

}  // namespace

TEST(MatrixRegister, StartsAllZero) {
    Plugin kwz;
    Matrix m = readMatrix(kwz);
    for (int r = 0; r < 4; ++r) expectRow(m, r, 0, 0, 0, 0);
}

TEST(MatrixRegister, BuildMatrixWithZeroAnglesIsIdentityRotationAndPosition) {
    Plugin kwz;
    // Three angles in degrees come first, then the position, which ends up in row 3 with a w of 1.
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f);
    Matrix m = readMatrix(kwz);
    expectRow(m, 0, 1, 0, 0, 0);
    expectRow(m, 1, 0, 1, 0, 0);
    expectRow(m, 2, 0, 0, 1, 0);
    expectRow(m, 3, 1, 2, 3, 1);
}

TEST(MatrixRegister, BuildMatrixRotatesAsRotateObjectDoes) {
    // Rx(x) * Ry(y) * Rz(z) for row vectors: a 90-degree turn about y
    // carries the x axis to -z.
    Plugin kwz;
    kwz.call("KWZ_BuildMatrix", 0.0f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Matrix m = readMatrix(kwz);
    // Repeats the single-precision product of the plug-in. The cosine is then taken in double, so
    // the expected value adds no rounding of its own.
    const float angle = 90.0f * 0.01745328f;
    EXPECT_NEAR(m.m[0][0], std::cos(double(angle)), 1e-7);
    EXPECT_NEAR(m.m[0][2], -std::sin(double(angle)), 1e-7);
    EXPECT_NEAR(m.m[2][0], std::sin(double(angle)), 1e-7);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-7);
}

TEST(MatrixRegister, GetThenSetLeavesTheRegisterAsItWas) {
    Plugin kwz;
    kwz.call("KWZ_BuildMatrix", 10.0f, 20.0f, 30.0f, 4.0f, 5.0f, 6.0f);
    Matrix before = readMatrix(kwz);
    // Works because readMatrix left the four rows in registers 1 to 4; setting any register in
    // between would change what is written back.
    kwz.call("KWZ_SetMatrix");
    Matrix after = readMatrix(kwz);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(bitsOf(before.m[r][c]), bitsOf(after.m[r][c]));
    }
}

TEST(MatrixRegister, SetMatrixCopiesTheFourRegisters) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 1.0f, 0.0f, 0.0f, 0.0f);
    // A leading integer picks the register, while the call before it, with floats only, goes to
    // register 1.
    kwz.call("KWZ_SetVector", 4, 5.0f, 6.0f, 7.0f, 1.0f);
    kwz.call("KWZ_SetMatrix");
    kwz.call("KWZ_SetVector", 1, 9.0f, 9.0f, 9.0f, 9.0f);  // registers are separate from the matrix
    Matrix m = readMatrix(kwz);
    expectRow(m, 0, 1, 0, 0, 0);
    expectRow(m, 3, 5, 6, 7, 1);
}

TEST(MatrixRegister, RowCommandsCopyRegisterOneWithItsW) {
    Plugin kwz;
    // With all rows zero, the w of 1 expected in the position row can only have come from register
    // 1.
    kwz.call("KWZ_SetMatrixZeroMatrix");
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f);
    kwz.call("KWZ_SetMatrixPosRow");
    kwz.call("KWZ_SetVector", 4.0f, 5.0f, 6.0f, 0.0f);
    kwz.call("KWZ_SetMatrixTopRow");
    kwz.call("KWZ_SetVector", 7.0f, 8.0f, 9.0f, 2.0f);
    kwz.call("KWZ_SetMatrixMidRow");
    kwz.call("KWZ_SetVector", 1.5f, 2.5f, 3.5f, 3.0f);
    kwz.call("KWZ_SetMatrixBotRow");
    Matrix m = readMatrix(kwz);
    expectRow(m, 0, 4, 5, 6, 0);
    expectRow(m, 1, 7, 8, 9, 2);
    expectRow(m, 2, 1.5f, 2.5f, 3.5f, 3);
    expectRow(m, 3, 1, 2, 3, 1);
}

TEST(MatrixRegister, IdentityAndZeroDifferInPosW) {
    Plugin kwz;
    kwz.call("KWZ_SetMatrixIdentityMatrix");
    Matrix identity = readMatrix(kwz);
    expectRow(identity, 0, 1, 0, 0, 0);
    expectRow(identity, 3, 0, 0, 0, 1);
    kwz.call("KWZ_SetMatrixZeroMatrix");
    expectRow(readMatrix(kwz), 3, 0, 0, 0, 0);
}

TEST(MatrixRegister, BuildMatrixHandsTheEngineTheFloatProductOfDegrees) {
    // 90 * DegToRad is slightly below pi/2, so cos of it is a small positive
    // number, not the cos of the exact right angle.
    Plugin kwz;
    kwz.call("KWZ_BuildMatrix", 90.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Matrix m = readMatrix(kwz);
    // The product is about 1.5707952 and pi/2 about 1.5707963, so the cosine is near 1.1e-6. The
    // tolerance of 1e-7 is small enough to tell that from the cosine of an exact right angle.
    EXPECT_NEAR(m.m[1][1], std::cos(double(90.0f * 0.01745328f)), 1e-7);
    EXPECT_GT(m.m[1][1], 0.0f);
}

TEST(EulerAngles, RoundTripInsideThePrincipalRanges) {
    Plugin kwz;
    // The middle angle stays within pi/2 of zero and the outer two within pi. Outside these ranges
    // another set of angles describes the same rotation and could be returned instead.
    const float cases[][3] = {{0.3f, -0.4f, 1.2f}, {-2.9f, 1.4f, 3.0f}, {1.0f, 0.0f, -3.1f}, {0.0f, -1.5f, 0.0f}};
    for (const auto& c : cases) {
        kwz.call("KWZ_SetVector", c[0], c[1], c[2], 0.0f);
        kwz.call("KWZ_NewtonSetEulerAngle");
        // Clears the angles, so those read back must come from the matrix. The w of 5 shows that
        // the command leaves the fourth component alone.
        kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 5.0f);
        kwz.call("KWZ_NewtonGetEulerAngle");
        EXPECT_NEAR(kwz.callF("KWZ_GetVector_X"), c[0], 2e-5f);
        EXPECT_NEAR(kwz.callF("KWZ_GetVector_Y"), c[1], 2e-5f);
        EXPECT_NEAR(kwz.callF("KWZ_GetVector_Z"), c[2], 2e-5f);
        EXPECT_EQ(kwz.callF("KWZ_GetVector_W"), 5.0f);
    }
}

TEST(EulerAngles, AtYOfPlusMinusHalfPiGiveTheSameMatrixWithoutNaN) {
    Plugin kwz;
    for (float y : {1.57079633f, -1.57079633f}) {
        kwz.call("KWZ_SetVector", 0.7f, y, 0.2f, 0.0f);
        kwz.call("KWZ_NewtonSetEulerAngle");
        Matrix original = readMatrix(kwz);
        // Replaces the matrix, so the rotation has to come back through the four registers and
        // SetMatrix.
        kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        for (int r = 0; r < 4; ++r) {
            kwz.call("KWZ_SetVector", r + 1, original.m[r][0], original.m[r][1], original.m[r][2], original.m[r][3]);
        }
        kwz.call("KWZ_SetMatrix");
        kwz.call("KWZ_NewtonGetEulerAngle");
        float x = kwz.callF("KWZ_GetVector_X"), ry = kwz.callF("KWZ_GetVector_Y"), z = kwz.callF("KWZ_GetVector_Z");
        ASSERT_FALSE(std::isnan(x) || std::isnan(ry) || std::isnan(z));
        // The angles may differ from 0.7 and 0.2: at this y the x and z turns share one axis and
        // only their combination is fixed. Rebuilding the matrix compares the rotation itself.
        kwz.call("KWZ_SetVector", x, ry, z, 0.0f);
        kwz.call("KWZ_NewtonSetEulerAngle");
        Matrix rebuilt = readMatrix(kwz);
        for (int r = 0; r < 3; ++r) {
            // The tolerance is wide because an arcsine is coarse near 1: an entry one float step
            // below 1, about 6e-8, moves the angle by about 3.5e-4.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(rebuilt.m[r][c], original.m[r][c], 1e-3f) << r << "," << c;
        }
    }
}
