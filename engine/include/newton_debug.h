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

/* Called for every refused input value: a NaN or infinity given to a body
 * setter. The call is ignored. Not a contract violation: such values reach
 * the engine from the caller's own arithmetic, not from a misuse of the API. */
NEWTON_API NewtonViolationHook NewtonSetRejectedInputHook(NewtonViolationHook hook);

/* Faces a tree collision's build dropped as degenerate (NaN or infinite
 * coordinates, no area); -1 for a collision that is not a tree. */
NEWTON_API int NewtonDebugTreeCollisionDroppedFaces(const NewtonCollision* treeCollision);
/* Over every live world, the triangles of the tree collisions that bodies
 * hold, in world space: nine floats each (three corners in winding order),
 * written to out up to capacity triangles. Returns how many there are; out
 * may be null to count them. */
NEWTON_API int NewtonDebugTreeFaces(float* out, int capacity);

/* Over every live world: the worlds, their bodies not yet destroyed, and
 * those of them whose position, rotation, velocity or angular velocity
 * holds a NaN or an infinity (never more than zero: the fuzz and soak
 * oracles). */
NEWTON_API int NewtonDebugWorldCount(void);
NEWTON_API int NewtonDebugBodyCount(void);
NEWTON_API int NewtonDebugNonFiniteBodyCount(void);
/* Over every live world: the joints not yet destroyed (a rag doll's bone
 * joints among them), the rag dolls and their bones. */
NEWTON_API int NewtonDebugJointCount(void);
NEWTON_API int NewtonDebugRagDollCount(void);
NEWTON_API int NewtonDebugRagDollBoneCount(void);

#ifdef __cplusplus
}
#endif

#endif
