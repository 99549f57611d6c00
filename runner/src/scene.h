// What the host holds at one moment: every object with its shape, colour,
// position and angles, read through the host's functions.
#pragma once

#include <vector>

namespace kwzrun {

enum class ShapeKind { Box, Sphere, Other };

struct ObjectState {
    int id = 0;
    ShapeKind kind = ShapeKind::Other;
    float size[3] = {0, 0, 0};  // full width, height, depth (a sphere's diameter in each)
    unsigned colour = 0;        // 0xAARRGGBB
    float position[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};  // degrees
};

// Every existing object, by ascending number.
std::vector<ObjectState> readScene();

}  // namespace kwzrun
