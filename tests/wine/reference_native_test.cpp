// The native half of the cross-build check: the reference scenes give the
// words that the Wine host expects from KWZ.dll, and those words are right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "plugin_harness.h"
#include "reference_scenes.h"

using kwz_test::Plugin;
using kwz_test::floatOf;

namespace {

// The plug-in's degree factor, a little under pi/180.
constexpr float kDegToRad = 0.01745328f;

// Rx(x) * Ry(y) * Rz(z) for row vectors, in double precision from the
// single-precision radians the plug-in hands the engine.
void rotationRows(const float* degrees, double rows[3][3]) {
    double x = degrees[0] * kDegToRad, y = degrees[1] * kDegToRad, z = degrees[2] * kDegToRad;
    double cx = std::cos(x), sx = std::sin(x);
    double cy = std::cos(y), sy = std::sin(y);
    double cz = std::cos(z), sz = std::sin(z);
    const double r[3][3] = {{cy * cz, cy * sz, -sy},
                            {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                            {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = r[i][j];
}

// Prints a case's words in the form of the table, for when the engine's
// arithmetic changes on purpose.
std::string asTableRow(const std::vector<uint32_t>& words) {
    std::string text;
    char word[16];
    for (uint32_t w : words) {
        std::snprintf(word, sizeof word, "0x%08X, ", w);
        text += word;
    }
    return text;
}

}  // namespace

TEST(NativeReference, BuildMatrixGivesTheTableWords) {
    Plugin kwz;
    for (const reference::MatrixCase& c : reference::kMatrixCases) {
        std::vector<uint32_t> words = reference::builtMatrix(kwz, c);
        EXPECT_EQ(words, reference::expectedMatrix(c)) << "measured: " << asTableRow(words);
    }
}

// The table words are the rotation and position asked for, to a few float
// roundings of each product.
TEST(NativeReference, TableWordsAreTheRotationAndPosition) {
    for (const reference::MatrixCase& c : reference::kMatrixCases) {
        double rows[3][3];
        rotationRows(c.angles, rows);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(floatOf(c.bits[4 * i + j]), rows[i][j], 5e-7) << i << "," << j;
            EXPECT_EQ(floatOf(c.bits[4 * i + 3]), 0.0f);
            EXPECT_EQ(floatOf(c.bits[12 + i]), c.position[i]);
        }
        EXPECT_EQ(floatOf(c.bits[15]), 1.0f);
    }
}
