/*
 * Turns API handles and raw float arguments into checked engine input. A handle is looked up
 * first, and a failed lookup goes to reportBadHandle, which words the cause. resolveIdleWorld
 * builds on resolveWorld and adds the refusal of a world that is stepping or dying. Bad handles
 * end in reportViolation, non-finite numbers in reportRejectedInput.
 */
#include "api/api_handles.h"

#include <cmath>
#include <cstdio>

#include "newton_api.h"

namespace engine::api {

bool finite(const char* function, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            reportRejectedInput(function, "non-finite argument");
            return false;
        }
    }
    return true;
}

bool finiteMatrix(const char* function, const float* m) {
    const float used[12] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]};
    return finite(function, used, 12);
}

// Null is tested before the kind, and "dead" is what remains once the kind matches. The text lives
// in this stack frame, so its pointer is good only until reportViolation returns.
void reportBadHandle(const char* function, uint32_t h, HandleKind kind, const char* noun) {
    char message[64];
    if (!h) {
        std::snprintf(message, sizeof message, "null %s", noun);
    } else if (handleKind(h) != kind) {
        std::snprintf(message, sizeof message, "foreign handle: not a %s", noun);
    } else {
        std::snprintf(message, sizeof message, "dead %s", noun);
    }
    reportViolation(function, message);
}

World* resolveWorld(const NewtonWorld* handle, const char* function) {
    uint32_t h = fromApi(handle);
    World* world = findWorld(h);
    if (!world) reportBadHandle(function, h, HandleKind::World, "world");
    return world;
}

World* resolveIdleWorld(const NewtonWorld* handle, const char* function) {
    World* world = resolveWorld(handle, function);
    if (world && (world->stepping || world->dying)) {
        reportViolation(function,
                        world->stepping ? "not allowed inside NewtonUpdate" : "not allowed inside NewtonDestroy");
        return nullptr;
    }
    return world;
}

}  // namespace engine::api
