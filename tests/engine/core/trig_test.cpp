// The engine's own trigonometry: within one float step of the true value
// over the angles a scene turns through, and the C library's special cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/trig.h"

namespace {

// Distance in floats between two finite values of the same sign.
int floatSteps(float a, float b) {
    // Walks from a towards b one float at a time and gives up at 3, which means three or more. A
    // NaN never compares equal, so it also ends at 3 and fails a limit of 1.
    int steps = 0;
    while (a != b && steps < 3) {
        a = std::nextafter(a, b);
        ++steps;
    }
    return steps;
}

TEST(Trig, SineAndCosineWithinOneStepOfTheTrueValue) {
    // Covers about -74 to 74 radians, nearly twelve full turns each way.
    for (int i = -200000; i <= 200000; ++i) {
        float x = static_cast<float>(i) * 0.00037f;
        // The reference is computed in double and then rounded to float, so its own error hardly
        // counts.
        ASSERT_LE(floatSteps(engine::trig::sin(x), static_cast<float>(std::sin(static_cast<double>(x)))), 1) << x;
        ASSERT_LE(floatSteps(engine::trig::cos(x), static_cast<float>(std::cos(static_cast<double>(x)))), 1) << x;
    }
}

TEST(Trig, ExactAtTheQuarterTurnsAndOddSymmetric) {
    EXPECT_EQ(engine::trig::sin(0.0f), 0.0f);
    // Negative zero compares equal to zero, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(engine::trig::sin(-0.0f)));
    EXPECT_EQ(engine::trig::cos(0.0f), 1.0f);
    // This is the float nearest to a quarter turn, and the sine there rounds to exactly 1.
    EXPECT_EQ(engine::trig::sin(1.5707964f), 1.0f);
    for (float x : {0.1f, 1.0f, 2.5f, 100.0f, 12345.678f}) {
        // The symmetry must hold exactly, not just within a step.
        EXPECT_EQ(engine::trig::sin(-x), -engine::trig::sin(x)) << x;
        EXPECT_EQ(engine::trig::cos(-x), engine::trig::cos(x)) << x;
    }
    EXPECT_TRUE(std::isnan(engine::trig::sin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(engine::trig::cos(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Trig, ArcTangentWithinOneStepOfTheTrueValue) {
    for (int i = -400; i <= 400; ++i) {
        // Starting at -400 in steps of 7 never lands on 0, so x is never zero here; the special
        // cases below cover that. y does pass through zero, on both sides of the x axis.
        for (int j = -400; j <= 400; j += 7) {
            float y = static_cast<float>(i) * 0.013f, x = static_cast<float>(j) * 0.011f;
            float expected = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            ASSERT_LE(floatSteps(engine::trig::atan2(y, x), expected), 1) << y << ", " << x;
        }
    }
}

TEST(Trig, ArcTangentSpecialCasesAsTheCLibrary) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each case is y, then x. They cover the signed zeros, the axes, the infinities and, in the
    // last one, a quotient of 1e-60 that is too small for a float and must give zero.
    const float cases[][2] = {{0.0f, 0.0f},  {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {1.0f, 0.0f},
                              {-1.0f, 0.0f}, {inf, inf},    {-inf, -inf},  {1.0f, -inf},   {-1.0f, inf},
                              {inf, 1.0f},   {0.0f, -2.0f}, {3.0f, 3.0f},  {1e-30f, 1e30f}};
    for (const auto& c : cases) {
        float expected = static_cast<float>(std::atan2(static_cast<double>(c[0]), static_cast<double>(c[1])));
        float got = engine::trig::atan2(c[0], c[1]);
        EXPECT_EQ(got, expected) << c[0] << ", " << c[1];
        // Needed for results such as that of -0 and 0, which is -0 and would pass the comparison
        // above as plain 0.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << c[0] << ", " << c[1];
    }
    EXPECT_TRUE(std::isnan(engine::trig::atan2(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

}  // namespace
