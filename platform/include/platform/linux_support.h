// The Linux stand-in behind platform.h: an in-process module registry that
// the host and engine stand-ins fill, a sink that keeps every error text for
// tests to read, and a counter that tests can take over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct ModuleExport {
    const char* name;
    void* address;
};

// Makes a module loadable under name (case-insensitive, as on Windows).
// exports must outlive the registration. Registering a name again replaces
// its exports and keeps its handle.
ModuleHandle registerModule(const char* name, const ModuleExport* exports, int count);
void unregisterModule(const char* name);
// Number of loadLibrary calls minus freeLibrary calls on the module.
int moduleLoadCount(const char* name);
// Names passed to loadLibrary, in order, found or not.
const std::vector<std::string>& loadLibraryRequests();

// Every error text shown since the last clear, oldest first.
const std::vector<std::string>& errorBoxTexts();
void clearErrorBoxTexts();
// Whether error texts are also printed to stderr (default on).
void setErrorBoxEcho(bool echo);

// Replaces the clock with fixed readings until restoreCounter().
void setFakeCounter(int64_t frequency, int64_t count);
void restoreCounter();

}  // namespace platform
