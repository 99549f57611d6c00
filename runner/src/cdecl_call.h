// Calls a cdecl function of 32-bit arguments by address, as DBPro calls a
// plug-in command: integers, float bit patterns and string pointers each
// take one 32-bit word, and the result comes back in the integer register
// (a float result as its bit pattern).
#pragma once

#include <cstdint>
#include <cstring>

namespace kwzrun {

constexpr int kMaxCallArguments = 16;

// argc must be 0..kMaxCallArguments.
uint32_t callCdecl(void* function, const uint32_t* args, int argc);

// A float argument or result as its word, and back.
inline uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace kwzrun
