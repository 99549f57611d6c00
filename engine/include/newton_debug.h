/* Engine services for tests and tools; the plug-in never calls these. */
#ifndef NEWTON_DEBUG_H
#define NEWTON_DEBUG_H

#include "newton_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called for every contract violation: a null, dead or foreign handle, or a
 * call made where it is not allowed (function is the API name). */
typedef void (*NewtonViolationHook)(const char* function, const char* message);

/* Installs the hook (null removes it) and returns the previous one. */
NEWTON_API NewtonViolationHook NewtonSetViolationHook(NewtonViolationHook hook);
/* Number of violations since the process started. */
NEWTON_API int NewtonGetViolationCount(void);

#ifdef __cplusplus
}
#endif

#endif
