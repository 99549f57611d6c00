// The Win32 services behind platform.h.
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

// Each function hands its work to the matching Win32 call. Showing an error holds the calling
// thread until the user closes the box, which has no owner window.
void showErrorBox(const char* format, ...) {
    char text[kErrorTextLimit + 1];
    va_list args;
    va_start(args, format);
    // Longer text is cut here, with the last byte kept for the terminator.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBoxA(nullptr, text, kErrorCaption, MB_ICONERROR | MB_OK);
}

int64_t queryPerformanceCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t queryPerformanceFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

ModuleHandle loadLibrary(const char* name) { return reinterpret_cast<ModuleHandle>(LoadLibraryA(name)); }

void* getProcAddress(ModuleHandle module, const char* name) {
    // The cast turns the function pointer into the untyped address that callers share across
    // platforms.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void freeLibrary(ModuleHandle module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace platform
