// The material pairs' contact callbacks, one pair at a time: begin once (0
// drops the pair for this sub-step), process once per touching point (0
// drops the point), end once, before the next pair's begin.
#pragma once

namespace engine {

struct World;

void runContactCallbacks(World& world, float dt);

}  // namespace engine
