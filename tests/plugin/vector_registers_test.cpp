// Vector registers: set, read, convert and normalise.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin_harness.h"

using kwz_test::Plugin;
using kwz_test::bitsOf;

namespace {

// Checks the plug-in's four vector registers through its commands, holding each result as plain
// floats. A command given no register number works on register 1, and one with a number comes
// first in the argument list. Setting, converting and normalising change a register in place, so
// each test sets its own input on a newly loaded plug-in. Where rounding matters, results are
// compared as bit patterns.
struct Vec {
    float x, y, z, w;
};

Vec readRegister(Plugin& kwz, int i) {
    return {kwz.callF("KWZ_GetVector_X", i), kwz.callF("KWZ_GetVector_Y", i), kwz.callF("KWZ_GetVector_Z", i),
            kwz.callF("KWZ_GetVector_W", i)};
}

constexpr float kDegToRad = 0.01745328f;
constexpr float kRadToDeg = 57.295826f;

}  // namespace

TEST(VectorRegisters, StartAtZeroOnEveryLoad) {
    {
        // The inner scope unloads the first plug-in before the second is loaded, so a value that
        // survived would show up in register 3.
        Plugin first;
        first.call("KWZ_SetVector", 3, 1.0f, 2.0f, 3.0f, 4.0f);
    }
    Plugin kwz;
    for (int i = 1; i <= 4; ++i) {
        Vec v = readRegister(kwz, i);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(VectorRegisters, ThreeComponentFormsSetWToOne) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_W"), 1.0f);
    // The first call left w at 1, so reading 0 here proves that a given w is stored and not
    // replaced.
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_W"), 0.0f);
    kwz.call("KWZ_SetVector", 4, 7.0f, 8.0f, 9.0f);
    Vec v = readRegister(kwz, 4);
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_EQ(v.w, 1.0f);
}

TEST(VectorRegisters, IndexedFormsTouchOnlyTheirRegister) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
    kwz.call("KWZ_SetVector", 2, 5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_X"), 1.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_Y", 2), 6.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_Z", 3), 0.0f);
}

TEST(VectorRegisters, RegisterNumbersOutsideOneToFourDoNothing) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
    for (int i : {0, 5, -1, 1000000}) {
        kwz.call("KWZ_SetVector", i, 9.0f, 9.0f, 9.0f, 9.0f);
        kwz.call("KWZ_SetVector", i, 9.0f, 9.0f, 9.0f);
        kwz.call("KWZ_SetVectortoRadians", i);
        kwz.call("KWZ_SetVectortoDegrees", i);
        kwz.call("KWZ_NormalizeVector", i);
        // The raw result is compared, so a refused read must return the bits of +0.
        EXPECT_EQ(kwz.call("KWZ_GetVector_X", i), 0u);
        EXPECT_EQ(kwz.call("KWZ_GetVector_W", i), 0u);
    }
    Vec v = readRegister(kwz, 1);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.w, 4.0f);
}

TEST(VectorRegisters, AngleConversionsRoundEachProductOnce) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 180.0f, 90.0f, 45.0f, 7.0f);
    kwz.call("KWZ_SetVectortoRadians");
    Vec v = readRegister(kwz, 1);
    EXPECT_EQ(bitsOf(v.x), bitsOf(180.0f * kDegToRad));
    EXPECT_EQ(bitsOf(v.y), bitsOf(90.0f * kDegToRad));
    // The factor is slightly small: 180 degrees gives about 3.14159, just under pi. The factor
    // back is slightly large, so 90 degrees returns a little above 90.
    EXPECT_LT(v.x, 3.14159265f);
    EXPECT_LT(v.y, 1.57079632f);
    EXPECT_EQ(v.w, 7.0f);
    kwz.call("KWZ_SetVectortoDegrees");
    v = readRegister(kwz, 1);
    EXPECT_EQ(bitsOf(v.y), bitsOf((90.0f * kDegToRad) * kRadToDeg));
    EXPECT_GT(v.y, 90.0f);
    kwz.call("KWZ_SetVector", 3, 90.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVectortoRadians", 3);
    EXPECT_EQ(kwz.call("KWZ_GetVector_X", 3), bitsOf(90.0f * kDegToRad));
}

TEST(VectorRegisters, NormalizeScalesXyzAndKeepsW) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 3.0f, 4.0f, 0.0f, 9.0f);
    kwz.call("KWZ_NormalizeVector");
    Vec v = readRegister(kwz, 1);
    // The length is 5 from x, y and z alone; including the w of 9 would give the square root of
    // 106.
    EXPECT_EQ(v.x, 3.0f / 5.0f);
    EXPECT_EQ(v.y, 4.0f / 5.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 9.0f);

    kwz.call("KWZ_SetVector", 2, 0.0f, 0.0f, 2.0f, 1.0f);
    kwz.call("KWZ_SetVector", 1.0f, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NormalizeVector", 2);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_Z", 2), 1.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_X"), 1.0f);
}

TEST(VectorRegisters, NormalizeUsesOneRoundingOfTheSquaredLength) {
    Plugin kwz;
    const float x = 1.1f, y = 2.3f, z = 3.7f;
    kwz.call("KWZ_SetVector", x, y, z);
    kwz.call("KWZ_NormalizeVector");
    // The squares are summed in double and rounded to float once, before the root. Rounding each
    // square first could change the last bit of the result.
    float s = static_cast<float>(double(x) * x + double(y) * y + double(z) * z);
    float l = static_cast<float>(std::sqrt(double(s)));
    EXPECT_EQ(kwz.call("KWZ_GetVector_X"), bitsOf(x / l));
    EXPECT_EQ(kwz.call("KWZ_GetVector_Z"), bitsOf(z / l));
}

TEST(VectorRegisters, NormalizingZeroGivesNaNAndKeepsW) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 1.0f);
    kwz.call("KWZ_NormalizeVector");
    Vec v = readRegister(kwz, 1);
    // A zero length is not treated specially: 0 / 0 gives NaN in all three components, so callers
    // must test for zero beforehand.
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
    EXPECT_EQ(v.w, 1.0f);
}
