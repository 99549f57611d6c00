// Contract violations: a call the engine refuses (null, dead or foreign
// handle, or a call made where it is not allowed). Each one is counted and
// passed to the hook that tests install, so a caller that breaks the contract
// is caught instead of silently ignored.
#pragma once

namespace engine {

using ViolationHook = void (*)(const char* function, const char* message);

ViolationHook setViolationHook(ViolationHook hook);
int violationCount();
void reportViolation(const char* function, const char* message);
// A refused value (NaN, infinity): the call is ignored and the hook told.
ViolationHook setRejectedInputHook(ViolationHook hook);
void reportRejectedInput(const char* function, const char* message);

}  // namespace engine
