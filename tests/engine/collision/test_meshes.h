// Meshes shared by the mesh tests: flat and bent grids built face by face.
#pragma once

#include <functional>

#include "collision/triangle_mesh.h"

namespace engine::test {

// An n x n grid of squares of side cell over x, z in [0, n * cell], two
// triangles each, wound to face +y; height(x, z) gives the y of each corner.
inline void addGrid(TriangleMesh* mesh, int n, float cell, const std::function<float(float, float)>& height) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            float x0 = cell * static_cast<float>(i), x1 = cell * static_cast<float>(i + 1);
            float z0 = cell * static_cast<float>(j), z1 = cell * static_cast<float>(j + 1);
            float a[9] = {x0, height(x0, z0), z0, x0, height(x0, z1), z1, x1, height(x1, z1), z1};
            float b[9] = {x0, height(x0, z0), z0, x1, height(x1, z1), z1, x1, height(x1, z0), z0};
            addMeshFace(mesh, 3, a, 12, 1);
            addMeshFace(mesh, 3, b, 12, 1);
        }
    }
}

inline float flat(float, float) { return 0.0f; }

}  // namespace engine::test
