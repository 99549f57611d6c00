// One world update: equal sub-steps no longer than 1 / minimum frame rate,
// then the transform callbacks of the bodies that moved.
#pragma once

namespace engine {

struct World;

void updateWorld(World& world, float timestep);

}  // namespace engine
