// The engine's static triangle meshes as the picture draws them.
#pragma once

#include <vector>

namespace kwzrun {

// Every triangle of the tree collisions bodies hold now, in world space,
// nine floats each; empty when the engine offers no such query.
std::vector<float> readTreeFaces();

}  // namespace kwzrun
