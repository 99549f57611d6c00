// Linux stand-in for the Win32 services: error texts go to a sink (and
// stderr), the counter is CLOCK_MONOTONIC in nanoseconds, and libraries are
// modules registered in process by the host and engine stand-ins.
#include <strings.h>
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux_support.h"

namespace platform {
namespace {

// Registering fills the module list, loading finds an entry by name and hands out its address as
// the handle, and symbol lookup and release turn that handle back into the entry by searching the
// list. Unregistering clears a flag instead of removing the entry, so an old handle is still
// recognised but yields no addresses until the name is registered again. Error texts, load
// requests and the replaceable clock live in the same single state object.
struct Module {
    std::string name;
    const ModuleExport* exports = nullptr;
    int exportCount = 0;
    int loadCount = 0;
    bool registered = false;
};

struct State {
    std::vector<std::unique_ptr<Module>> modules;  // handles stay valid for the process
    std::vector<std::string> loadRequests;
    std::vector<std::string> errorTexts;
    bool echo = true;
    bool fakeCounter = false;
    int64_t fakeFrequency = 0;
    int64_t fakeCount = 0;
};

// The state is built on the first call, so code that registers modules during static
// initialisation does not depend on the order of source files.
State& state() {
    static State s;
    return s;
}

Module* findModule(const char* name) {
    for (const std::unique_ptr<Module>& m : state().modules) {
        if (strcasecmp(m->name.c_str(), name) == 0) return m.get();
    }
    return nullptr;
}

// Compares addresses without following the handle, so null or a foreign pointer simply gives
// nullptr.
Module* asModule(ModuleHandle handle) {
    for (const std::unique_ptr<Module>& m : state().modules) {
        if (m.get() == handle) return m.get();
    }
    return nullptr;
}

}  // namespace

void showErrorBox(const char* format, ...) {
    char text[kErrorTextLimit + 1];
    va_list args;
    va_start(args, format);
    // The buffer is one larger than the limit: at most 1023 characters are kept, followed by the
    // terminator.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    state().errorTexts.emplace_back(text);
    if (state().echo) fprintf(stderr, "%s: %s\n", kErrorCaption, text);
}

const std::vector<std::string>& errorBoxTexts() { return state().errorTexts; }
void clearErrorBoxTexts() { state().errorTexts.clear(); }
void setErrorBoxEcho(bool echo) { state().echo = echo; }

int64_t queryPerformanceCounter() {
    if (state().fakeCounter) return state().fakeCount;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widening the seconds before multiplying keeps the sum in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t queryPerformanceFrequency() { return state().fakeCounter ? state().fakeFrequency : 1000000000; }

void setFakeCounter(int64_t frequency, int64_t count) {
    state().fakeCounter = true;
    state().fakeFrequency = frequency;
    state().fakeCount = count;
}

void restoreCounter() { state().fakeCounter = false; }

ModuleHandle registerModule(const char* name, const ModuleExport* exports, int count) {
    Module* m = findModule(name);
    if (m == nullptr) {
        state().modules.push_back(std::make_unique<Module>());
        m = state().modules.back().get();
        m->name = name;
    }
    // A repeated registration leaves the load count as it was, so earlier loads still need their
    // matching releases.
    m->exports = exports;
    m->exportCount = count;
    m->registered = true;
    return m;
}

void unregisterModule(const char* name) {
    if (Module* m = findModule(name)) m->registered = false;
}

int moduleLoadCount(const char* name) {
    Module* m = findModule(name);
    return m != nullptr ? m->loadCount : 0;
}

const std::vector<std::string>& loadLibraryRequests() { return state().loadRequests; }

ModuleHandle loadLibrary(const char* name) {
    // Recorded before the lookup, so that failed attempts appear in the list too.
    state().loadRequests.emplace_back(name);
    Module* m = findModule(name);
    if (m == nullptr || !m->registered) return nullptr;
    ++m->loadCount;
    return m;
}

void* getProcAddress(ModuleHandle handle, const char* name) {
    Module* m = asModule(handle);
    if (m == nullptr || !m->registered) return nullptr;
    for (int i = 0; i < m->exportCount; ++i) {
        // Export names must match in case, unlike module names.
        if (std::string(m->exports[i].name) == name) return m->exports[i].address;
    }
    return nullptr;
}

void freeLibrary(ModuleHandle handle) {
    // A release counts even after the module was unregistered, so the balance still comes out
    // right.
    if (Module* m = asModule(handle)) --m->loadCount;
}

}  // namespace platform
