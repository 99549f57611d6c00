// Reducing a patch of contact points to a few that keep its extent.
#pragma once

#include "collision/narrowphase.h"

namespace engine {

// Keeps `capacity` of the n points in place and returns how many are kept:
// the deepest first, then each time the point farthest from those kept, so
// the kept points span the whole patch. Ties go to the earlier point, so the
// choice is deterministic. n is at most kCompoundScratchPoints.
int reducePoints(ContactPoint* points, int n, int capacity);

}  // namespace engine
