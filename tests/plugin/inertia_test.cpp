// Moments of inertia of simple solids into vector register 1.
#include <gtest/gtest.h>

#include "plugin_harness.h"

using kwz_test::Plugin;

namespace {

// Runs each inertia command on a small table of solids and compares the three moments left in
// vector register 1 exactly, without a tolerance. The argument count selects the call form, and a
// holds the mass, followed by the dimensions. Unused trailing fields are 0 and are not passed.
struct InertiaCase {
    const char* name;
    int arguments;
    float a, b, c, d;
    float ixx, iyy, izz;
};

}  // namespace

TEST(Inertia, FormulasRoundOnceAndKeepW) {
    // For the box of mass 12 and sides 1, 2, 3, each moment uses the two other sides: 12 * (4 + 9)
    // / 12 = 13 about x, then 10 and 5. The cylinder's axis is z: 12 * 1 / 2 = 6 there.
    const InertiaCase cases[] = {
        {"KWZ_CalculateMISphereSolid", 2, 10, 1, 0, 0, 4, 4, 4},
        {"KWZ_CalculateMISphereHollow", 2, 10, 1, 0, 0, float(20.0 / 3.0), float(20.0 / 3.0), float(20.0 / 3.0)},
        {"KWZ_CalculateMIBoxSolid", 4, 12, 1, 2, 3, 13, 10, 5},
        {"KWZ_CalculateMICubeSolid", 2, 6, 2, 0, 0, 4, 4, 4},
        {"KWZ_CalculateMICylinderSolid", 3, 12, 1, 2, 0, 7, 7, 6},
        // One rounding: 0.1 * (0.3^2 + 0.7^2) / 12 in double, then to float.
        {"KWZ_CalculateMIBoxSolid", 4, 0.1f, 0.5f, 0.3f, 0.7f,
         float(0.1f * (double(0.3f) * 0.3f + double(0.7f) * 0.7f) / 12.0),
         float(0.1f * (double(0.5f) * 0.5f + double(0.7f) * 0.7f) / 12.0),
         float(0.1f * (double(0.5f) * 0.5f + double(0.3f) * 0.3f) / 12.0)},
        {"KWZ_CalculateMISphereSolid", 2, -2, 3, 0, 0, -7.2f, -7.2f, -7.2f},
    };
    for (const InertiaCase& k : cases) {
        Plugin kwz;
        // Sets w to 7, which must survive since only x, y and z are results.
        kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 7.0f);
        if (k.arguments == 2) kwz.call(k.name, k.a, k.b);
        if (k.arguments == 3) kwz.call(k.name, k.a, k.b, k.c);
        if (k.arguments == 4) kwz.call(k.name, k.a, k.b, k.c, k.d);
        EXPECT_EQ(kwz.callF("KWZ_GetVector_X"), k.ixx) << k.name << " " << k.a;
        EXPECT_EQ(kwz.callF("KWZ_GetVector_Y"), k.iyy) << k.name << " " << k.a;
        EXPECT_EQ(kwz.callF("KWZ_GetVector_Z"), k.izz) << k.name << " " << k.a;
        EXPECT_EQ(kwz.callF("KWZ_GetVector_W"), 7.0f) << k.name;
    }
}

// The one-argument form reads the sides from register 1 and overwrites them with the moments, so
// the sides must be set again before another call.
TEST(Inertia, BoxFromRegisterOneMatchesTheFourArgumentForm) {
    Plugin kwz;
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 7.0f);
    kwz.call("KWZ_CalculateMIBoxSolid", 12.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_X"), 13.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_Y"), 10.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_Z"), 5.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetVector_W"), 7.0f);
}
