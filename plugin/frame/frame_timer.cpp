/*
 * Measures elapsed seconds as the difference between two counter readings divided by the counter
 * frequency.
 */
#include "frame/frame_timer.h"

#include "platform/platform.h"

namespace kwz {

FrameTimer::FrameTimer() : frequency(platform::queryPerformanceFrequency()) {}

float FrameTimer::measure() {
    int64_t currentTime = platform::queryPerformanceCounter();
    int64_t counts = currentTime - previousCount;
    // Stored before the frequency test, so the interval restarts even when the result is 0.
    previousCount = currentTime;
    if (frequency == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(counts) / static_cast<double>(frequency));
}

}  // namespace kwz
