/*
 * Two independent file-wide hooks and a counter. Violations are counted even with no hook
 * installed, while refused values reach only their own hook and leave the count alone. Setters
 * return the replaced hook, so callers can restore it.
 */
#include "core/violation.h"

namespace engine {

namespace {
ViolationHook gHook = nullptr;
ViolationHook gRejectedInputHook = nullptr;
int gCount = 0;
}  // namespace

ViolationHook setViolationHook(ViolationHook hook) {
    ViolationHook previous = gHook;
    gHook = hook;
    return previous;
}

int violationCount() { return gCount; }

void reportViolation(const char* function, const char* message) {
    ++gCount;
    if (gHook) gHook(function, message);
}

ViolationHook setRejectedInputHook(ViolationHook hook) {
    ViolationHook previous = gRejectedInputHook;
    gRejectedInputHook = hook;
    return previous;
}

void reportRejectedInput(const char* function, const char* message) {
    if (gRejectedInputHook) gRejectedInputHook(function, message);
}

}  // namespace engine
