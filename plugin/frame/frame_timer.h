// The frame timer: the counter frequency read at load and the count of the
// last measurement, shared by both measuring commands.
#pragma once

#include <cstdint>

namespace kwz {

struct FrameTimer {
    int64_t frequency = 0;
    // 0 at load, so the first measurement returns the counter's whole reading.
    int64_t previousCount = 0;

    FrameTimer();
    // Seconds since the last measurement, rounded to a float; 0 when the
    // counter has no frequency. Restarts the interval.
    float measure();
};

extern FrameTimer frameTimer;

}  // namespace kwz
