#include "core/violation.h"

namespace engine {

namespace {
ViolationHook gHook = nullptr;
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

}  // namespace engine
