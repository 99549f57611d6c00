// Calls a cdecl function of 32-bit arguments by address, as DBPro calls a
// plug-in command: integers, float bit patterns and string pointers each
// take one 32-bit word, and the result comes back in the integer register
// (a float result as its bit pattern).
#pragma once

#include <cstdint>

namespace kwzrun {

constexpr int kMaxCallArguments = 16;

// argc must be 0..kMaxCallArguments.
uint32_t callCdecl(void* function, const uint32_t* args, int argc);

}  // namespace kwzrun
