// The benchmark scenes, described once and built by each engine's runner.
// Common settings: dt 1/60 with one sub-step, gravity (0, -20, 0), 600
// steps, friction 0.5 and no restitution for every pair, each engine's
// default iterations.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

constexpr float kTimeStep = 1.0f / 60.0f;
constexpr float kGravity = -20.0f;
constexpr int kSteps = 600;
constexpr float kFriction = 0.5f;
constexpr int kAwakeSteps = 30;
constexpr int kSettleSteps = 120;

struct Box {
    float halfX, halfY, halfZ;
    float x, y, z;
    float mass;  // 0: static
};

struct Scene {
    const char* name;
    std::vector<Box> boxes;
};

// A side x side grid of columns of 10 unit cubes on a 100 x 1 x 100 ground.
inline Scene pileScene(int side, const char* name) {
    Scene s{name, {}};
    s.boxes.push_back({50.0f, 0.5f, 50.0f, 0.0f, -0.5f, 0.0f, 0.0f});
    const float centre = 0.5f * static_cast<float>(side - 1);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            for (int k = 0; k < 10; ++k) {
                s.boxes.push_back({0.5f, 0.5f, 0.5f, (i - centre) * 1.1f, 0.55f + 1.1f * k, (j - centre) * 1.1f, 1.0f});
            }
        }
    }
    return s;
}

// S1: the 10 x 10 grid, 1000 cubes.
constexpr int kS1Side = 10;
inline Scene pileScene() { return pileScene(kS1Side, "S1 pile"); }

// S2: a tower of 20 unit cubes, each resting exactly on the one below.
inline Scene towerScene() {
    Scene s{"S2 tower", {}};
    s.boxes.push_back({50.0f, 0.5f, 50.0f, 0.0f, -0.5f, 0.0f, 0.0f});
    for (int k = 0; k < 20; ++k) s.boxes.push_back({0.5f, 0.5f, 0.5f, 0.0f, 0.5f + k, 0.0f, 1.0f});
    return s;
}

// S4: a chain of 100 box links 1 x 0.2 x 0.2 (long axis x), mass 1, link n
// centred at (n + 0.5, 0, 0); a ball joint pins link 0's (-0.5, 0, 0) to the
// world origin, and ball joints join link n-1's (+0.5, 0, 0) to link n's
// (-0.5, 0, 0). No ground, no collisions, no damping: it falls from
// horizontal and swings.
constexpr int kChainLinks = 100;

// What one chain run measured: the largest distance between the two
// points a joint holds together, over the first 60 steps and the run.
struct ChainResult {
    double meanStepMs = 0.0;
    float firstSecondGap = 0.0f;
    float runGap = 0.0f;
};

ChainResult runKwzChain();
ChainResult runBulletChain();

// S3: 500 spheres (radius 0.5, mass 1) dropped on a height-field terrain
// of 128 x 128 cells of 1 m (32768 triangles, two per cell) centred on the
// origin, heights from a fixed smooth function; the spheres start in a
// 20 x 25 grid 2 m apart, 6 m above the ground under them.
constexpr int kTerrainCells = 128;
constexpr int kTerrainSpheres = 500;
constexpr float kTerrainSphereRadius = 0.5f;

inline float terrainHeight(float x, float z) {
    return 2.0f * std::sin(0.1f * x) * std::cos(0.13f * z) + 0.5f * std::sin(0.37f * x + 0.2f * z);
}

// Nine floats per triangle, wound to face up; shared corners are the same
// floats on both sides.
inline std::vector<float> terrainTriangles() {
    std::vector<float> out;
    auto corner = [&](int i, int j) {
        float x = static_cast<float>(i - kTerrainCells / 2), z = static_cast<float>(j - kTerrainCells / 2);
        out.insert(out.end(), {x, terrainHeight(x, z), z});
    };
    for (int i = 0; i < kTerrainCells; ++i) {
        for (int j = 0; j < kTerrainCells; ++j) {
            corner(i, j), corner(i, j + 1), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i + 1, j);
        }
    }
    return out;
}

inline void terrainSphereStart(int n, float* xyz) {
    xyz[0] = -19.0f + 2.0f * static_cast<float>(n % 20);
    xyz[2] = -24.0f + 2.0f * static_cast<float>(n / 20);
    xyz[1] = terrainHeight(xyz[0], xyz[2]) + 6.0f;
}

// What one S3 run measured. A sphere has fallen through when its centre
// ends below the ground under it.
struct TerrainResult {
    double meanStepMs = 0.0;
    double maxStepMs = 0.0;
    double buildMs = 0.0;  // the mesh's hierarchy from its triangles
    double loadMs = 0.0;   // our stored form read back (0 for Bullet)
    int awakeBodies = 0;
    int fallenThrough = 0;
};

TerrainResult runKwzTerrain();
TerrainResult runBulletTerrain();

// What one run of a scene measured.
struct RunResult {
    double meanStepMs = 0.0;
    double maxStepMs = 0.0;
    // Mean of the first kAwakeSteps and kSettleSteps steps: every body is
    // still awake, so these measure the awake step, not how soon bodies sleep.
    double awakeStepMs = 0.0;
    double settleStepMs = 0.0;
    int awakeBodies = 0;
    float maxSpeed = 0.0f;       // m/s, over the dynamic bodies at the end
    size_t peakBytes = 0;        // through the engine's allocation hooks
    float lastX = 0.0f, lastY = 0.0f, lastZ = 0.0f;  // the last box's centre at the end
};

// lanes: the width of our contact batches, 4 or 8; 0 for the build's own.
RunResult runKwz(const Scene& scene, int lanes = 0);
// The widest contact batches our build runs on this processor.
int kwzWidestLanes();
RunResult runBullet(const Scene& scene);
// Iterations each engine solves with by default, for the report.
const char* kwzIterations();
const char* bulletIterations();

}  // namespace bench
