// Sine, cosine and the two-argument arctangent computed by the engine itself,
// so that every build gives the same bits: each C library rounds its own
// trigonometry differently, and a chaotic scene turns one different bit into
// a different pile. Each function works in double precision with a fixed
// sequence of IEEE operations (a three-part reduction by pi/2, then a Taylor
// polynomial) and rounds once to float, so its result is the nearest float
// to the true value in all but the hardest cases, and the same everywhere.
#pragma once

namespace engine::trig {

// Radians in; NaN for NaN or infinity.
float sin(float radians);
float cos(float radians);
// The angle of (x, y) in [-pi, pi], with the C library's signed zeros and
// infinities.
float atan2(float y, float x);

}  // namespace engine::trig
