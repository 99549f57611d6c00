// The three operating-system services the plug-in uses. On Windows they are
// the Win32 calls themselves; on Linux they are a small portable stand-in
// (see platform/linux_support.h).
#pragma once

#include <cstdint>

namespace platform {

// Caption of every error box.
constexpr const char* kErrorCaption = "KVQ Newton Wrapper";
// Longest error text, in characters, not counting the terminator.
constexpr int kErrorTextLimit = 1023;

// Modal error box with the error icon and one OK button; the text is
// formatted by the printf rules and cut to kErrorTextLimit characters.
void showErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Performance counter in counts, and its counts per second.
int64_t queryPerformanceCounter();
int64_t queryPerformanceFrequency();

// Library loading. A handle of 0 is no library.
using ModuleHandle = void*;
ModuleHandle loadLibrary(const char* name);
void* getProcAddress(ModuleHandle module, const char* name);
void freeLibrary(ModuleHandle module);

}  // namespace platform
