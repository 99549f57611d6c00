// Sleeping. A body rests in an update when in every sub-step its speed^2 and
// angular speed^2 stay below its freeze thresholds and since its first
// update at rest its velocities have changed by less than them; a free body
// (no contact or joint acted on it) must also have a net acceleration over
// the update that would change its velocities by less than them in
// kFreezeAccelerationTime. Slow is not at rest: a body at the top of its
// flight or at the turning point of a bob on a liquid is slow but still
// accelerating. An island (bodies linked by touching contacts and joints,
// see constraint_graph.h) freezes when every body in it has rested for its
// freeze frames (updates) and no held body has gained, over its whole rest,
// speed at that rate: noise averages away over a rest, and a body slowing
// to rest may sleep. Frozen bodies act as immovable in the solver and cost
// nothing until something wakes them: a touching contact or a joint with a
// moving body, an impulse, or a setter.
#pragma once

#include "core/memory.h"
#include "dynamics/solver.h"

namespace engine {

struct World;
struct Body;

// Wakes the body and every frozen body linked to it, transitively (its
// frozen island); activation callbacks report 1. An awake body starts its
// rest count again.
void wakeBody(World& world, Body& body);
// Wakes the frozen bodies linked to this one (it moved, changed or died).
void wakeTouching(World& world, Body& body);
// Freezes one body at once; its activation callback reports 0.
void freezeBody(World& world, Body& body);
// After the narrowphase: frozen bodies touched by a moving one wake, and
// take part in this sub-step's solve.
void wakeTouchedByMoving(World& world);
// At the start of an update: remember the velocities.
void beginRestCount(World& world);
// After the positions of a sub-step of length dt: marks the bodies that
// moved (by velocity or by the solver's displacement).
void checkRest(World& world, Array<Body*>& simulated, float dt);
// After the last sub-step of an update of updateTime seconds: rest counts,
// islands over the simulated bodies, freezing.
void updateSleep(World& world, Array<Body*>& simulated, Array<int>& parents, float updateTime);

}  // namespace engine
