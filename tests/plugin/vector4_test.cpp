// The vector and matrix value types themselves.
#include <gtest/gtest.h>

#include <cmath>

#include "math/vector4.h"

using kwz::IdentityMatrix;
using kwz::Matrix4;
using kwz::Vector4;
using kwz::ZeroMatrix;

namespace {

// Checks the matrix and vector types on small cases whose results can be worked out by hand. This
// helper turns about z and takes the position as the fourth row: 90 degrees sends x to y, because
// a vector multiplies the rows from the left. The tests build on it to fix the order of a product,
// its rounding and the rigid inverse, with a tolerance of 0 where the result must be exact.
Matrix4 rotationZ(float degrees, const Vector4& pos) {
    float a = degrees * kwz::DegToRad;
    return Matrix4(Vector4(std::cos(a), std::sin(a), 0, 0), Vector4(-std::sin(a), std::cos(a), 0, 0),
                   Vector4(0, 0, 1, 0), pos);
}

void expectEqual(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.Row(r)[c], b.Row(r)[c], tolerance) << r << "," << c;
    }
}

}  // namespace

TEST(Vector4, Dot3IgnoresW) {
    // 4 + 10 + 18 = 32; counting w would add 10000.
    EXPECT_EQ(Vector4(1, 2, 3, 100).Dot3(Vector4(4, 5, 6, 100)), 32.0f);
}

TEST(Matrix4, IdentityAndZeroDifferInPosW) {
    EXPECT_EQ(IdentityMatrix().pos.w, 1.0f);
    EXPECT_EQ(ZeroMatrix().pos.w, 0.0f);
    EXPECT_EQ(ZeroMatrix().top.x, 0.0f);
}

TEST(Matrix4, MultiplyByIdentityOnEitherSideChangesNothing) {
    Matrix4 m = rotationZ(33, Vector4(1, 2, 3, 1));
    expectEqual(m.Multiply(IdentityMatrix()), m, 0);
    expectEqual(IdentityMatrix().Multiply(m), m, 0);
}

TEST(Matrix4, MultiplyAppliesTheLeftOperandFirst) {
    Matrix4 turn = rotationZ(90, Vector4(0, 0, 0, 1));
    Matrix4 shift = IdentityMatrix();
    shift.pos = Vector4(5, 0, 0, 1);
    Matrix4 turnThenShift = turn.Multiply(shift), shiftThenTurn = shift.Multiply(turn);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(turnThenShift.Row(r)[c], shiftThenTurn.Row(r)[c]);
    }
    // Turning first leaves the shift of (5, 0, 0) alone. Shifting first lets the turn carry it to
    // (0, 5, 0).
    EXPECT_NEAR(turnThenShift.pos.x, 5.0f, 1e-6f);
    EXPECT_NEAR(shiftThenTurn.pos.y, 5.0f, 1e-5f);
    EXPECT_NEAR(shiftThenTurn.pos.x, 0.0f, 1e-5f);
}

TEST(Matrix4, MultiplyRoundsOnlyThePartialSums) {
    // 3.3 * 1.9 + 2.7 * 0.6: with exact products the sum rounds to
    // 7.88999987; rounding each product to a float first gives 7.89000034.
    Matrix4 a = ZeroMatrix(), b = ZeroMatrix();
    a.top = Vector4(3.3f, 2.7f, 0, 0);
    b.top = Vector4(1.9f, 0, 0, 0);
    b.mid = Vector4(0.6f, 0, 0, 0);
    // A product of two floats fits a double exactly, so rounding happens at the two casts to float
    // and not in the products.
    float exactProducts = static_cast<float>(static_cast<float>(double(3.3f) * double(1.9f)) + double(2.7f) * double(0.6f));
    EXPECT_EQ(a.Multiply(b).top.x, exactProducts);
    EXPECT_NE(a.Multiply(b).top.x, 3.3f * 1.9f + 2.7f * 0.6f);
}

TEST(Matrix4, InverseRigidUndoesRotationAndTranslation) {
    expectEqual(IdentityMatrix().InverseRigid(), IdentityMatrix(), 0);
    Matrix4 shift = IdentityMatrix();
    shift.pos = Vector4(1, 2, 3, 1);
    EXPECT_EQ(shift.InverseRigid().pos.x, -1.0f);
    EXPECT_EQ(shift.InverseRigid().pos.z, -3.0f);
    expectEqual(rotationZ(90, Vector4(0, 0, 0, 1)).InverseRigid(), rotationZ(-90, Vector4(0, 0, 0, 1)), 1e-7f);
    Matrix4 m = rotationZ(37, Vector4(4, -5, 6, 1));
    expectEqual(m.Multiply(m.InverseRigid()), IdentityMatrix(), 1e-6f);
    Matrix4 heavy = m;
    // A rigid inverse takes the last column as given, so odd values of w in the input must not
    // reach the result.
    heavy.pos.w = 7;
    heavy.top.w = 3;
    expectEqual(heavy.InverseRigid(), m.InverseRigid(), 0);
}
