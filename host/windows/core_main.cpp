// Start-up of the core library on Windows. A compiled DBPro program's folder
// holds only the libraries the program uses; the core records the handle of
// each one found beside it in its globals, and leaves 0 for the others.
#include <windows.h>

#include <cstring>

#include "host/objects.h"

namespace {

struct BundledLibrary {
    const char* name;
    int offset;
};

const BundledLibrary kLibraries[] = {{"DBProBasic3DDebug.dll", HOST_OBJECT_MODULE_OFFSET},
                                     {"DBProMemblocksDebug.dll", HOST_MEMBLOCK_MODULE_OFFSET},
                                     {"DBProSystemDebug.dll", HOST_SYSTEM_MODULE_OFFSET}};

// Loads name from the folder that holds this library, not through the
// search path, so only a library that really sits beside the core counts.
HMODULE loadBeside(HINSTANCE core, const char* name) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(core, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    char* slash = std::strrchr(path, '\\');
    size_t folder = slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
    if (folder + std::strlen(name) >= MAX_PATH) return nullptr;
    std::strcpy(path + folder, name);
    return LoadLibraryA(path);
}

}  // namespace

// The libraries stay loaded for the life of the process, as in DBPro, so
// nothing is released at detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        for (const BundledLibrary& library : kLibraries) {
            HMODULE handle = loadBeside(instance, library.name);
            hostSetModuleHandle(library.offset, static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)));
        }
    }
    return TRUE;
}
