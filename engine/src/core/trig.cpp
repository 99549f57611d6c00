#include "core/trig.h"

#include <cmath>

namespace engine::trig {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kTwoOverPi = 2.0 / kPi;
// pi/2 in three parts of 33 significant bits: n times each part is exact
// for |n| below 2^20, which covers every angle a scene turns through.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kTanPiOver12 = 0.26794919243112270647;

// Taylor polynomials on |r| <= pi/4: the first omitted term is below 1e-19.
double sinReduced(double r) {
    double r2 = r * r;
    double p = 1.0 / 355687428096000.0;          // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;           // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;              // 1/13!
    p = p * r2 - 1.0 / 39916800.0;                // 1/11!
    p = p * r2 + 1.0 / 362880.0;                  // 1/9!
    p = p * r2 - 1.0 / 5040.0;                    // 1/7!
    p = p * r2 + 1.0 / 120.0;                     // 1/5!
    p = p * r2 - 1.0 / 6.0;                       // 1/3!
    return r + r * r2 * p;
}

double cosReduced(double r) {
    double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;         // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;          // 1/16!
    p = p * r2 + 1.0 / 87178291200.0;             // 1/14!
    p = p * r2 - 1.0 / 479001600.0;               // 1/12!
    p = p * r2 + 1.0 / 3628800.0;                 // 1/10!
    p = p * r2 - 1.0 / 40320.0;                   // 1/8!
    p = p * r2 + 1.0 / 720.0;                     // 1/6!
    p = p * r2 - 1.0 / 24.0;                      // 1/4!
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

// sin(x + quarterTurns * pi/2) for the reduced x.
double sinQuadrant(double x, int quarterTurns) {
    double n = std::floor(x * kTwoOverPi + 0.5);
    double r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    double quadrant = n - 4.0 * std::floor(n * 0.25) + quarterTurns;
    switch (static_cast<int>(quadrant) & 3) {
        case 0: return sinReduced(r);
        case 1: return cosReduced(r);
        case 2: return -sinReduced(r);
        default: return -cosReduced(r);
    }
}

// atan(t) for t in [0, 1]: above tan(pi/12) the identity
// atan(t) = pi/6 + atan((t sqrt3 - 1) / (sqrt3 + t)) brings the argument to
// |u| <= tan(pi/12), where sixteen terms of the series reach 1e-17.
double atanUnit(double t) {
    double offset = 0.0;
    if (t > kTanPiOver12) {
        t = (t * kSqrt3 - 1.0) / (kSqrt3 + t);
        offset = kPi / 6.0;
    }
    double t2 = t * t;
    double p = 0.0;
    for (int k = 31; k >= 3; k -= 2) p = (k % 4 == 1 ? 1.0 : -1.0) / k + p * t2;
    return offset + t + t * t2 * p;
}

}  // namespace

float sin(float radians) {
    if (!std::isfinite(radians)) return NAN;
    if (radians == 0.0f) return radians;  // keeps the sign of a zero
    return static_cast<float>(sinQuadrant(radians, 0));
}

float cos(float radians) {
    if (!std::isfinite(radians)) return NAN;
    return static_cast<float>(sinQuadrant(radians, 1));
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return NAN;
    double ax = std::fabs(static_cast<double>(x));
    double ay = std::fabs(static_cast<double>(y));
    double angle;
    if (std::isinf(ax) && std::isinf(ay)) {
        angle = kPi / 4.0;
    } else if (ay == 0.0 || std::isinf(ax)) {
        angle = 0.0;
    } else if (ax == 0.0 || std::isinf(ay)) {
        angle = kHalfPi;
    } else if (ay <= ax) {
        angle = atanUnit(ay / ax);
    } else {
        angle = kHalfPi - atanUnit(ax / ay);
    }
    if (std::signbit(x)) angle = kPi - angle;
    return static_cast<float>(std::signbit(y) ? -angle : angle);
}

}  // namespace engine::trig
