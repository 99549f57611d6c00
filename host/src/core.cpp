// The core library: the globals structure that holds the module handles of
// the libraries a program bundles.
#include <cstdint>
#include <cstring>

#include "host/objects.h"
#include "host_functions.h"

namespace {

// Large enough for every offset the plug-in reads; DBPro's is far larger.
unsigned char globalsBlock[256];

}  // namespace

namespace host {

unsigned char* globals() { return globalsBlock; }

unsigned long GetGlobPtr() { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(globalsBlock)); }

}  // namespace host

extern "C" {

unsigned hostGetModuleHandle(int offset) {
    unsigned handle;
    std::memcpy(&handle, globalsBlock + offset, sizeof handle);
    return handle;
}

void hostSetModuleHandle(int offset, unsigned handle) { std::memcpy(globalsBlock + offset, &handle, sizeof handle); }

}  // extern "C"
