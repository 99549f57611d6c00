// kwz_bench: every scene on our engine and on Bullet, three runs each, the
// median run by mean step time reported, with our/Bullet ratios.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scenes.h"

namespace {

using bench::RunResult;

bench::TerrainResult medianTerrain(bench::TerrainResult (*run)()) {
    std::vector<bench::TerrainResult> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run());
    std::sort(runs.begin(), runs.end(), [](const bench::TerrainResult& a, const bench::TerrainResult& b) {
        return a.meanStepMs < b.meanStepMs;
    });
    return runs[1];
}

bench::ChainResult medianChain(bench::ChainResult (*run)()) {
    std::vector<bench::ChainResult> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run());
    std::sort(runs.begin(), runs.end(), [](const bench::ChainResult& a, const bench::ChainResult& b) {
        return a.meanStepMs < b.meanStepMs;
    });
    return runs[1];
}

RunResult medianRun(RunResult (*run)(const bench::Scene&), const bench::Scene& scene) {
    std::vector<RunResult> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run(scene));
    std::sort(runs.begin(), runs.end(),
              [](const RunResult& a, const RunResult& b) { return a.meanStepMs < b.meanStepMs; });
    return runs[1];
}

double ratio(double ours, double theirs) { return theirs > 0.0 ? ours / theirs : 0.0; }

// With scene tags as arguments (S1, S2, S3, S4) only those scenes run.
bool wanted(int argc, char** argv, const char* tag) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], tag) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("dt 1/60, one sub-step, gravity -20, %d steps, friction 0.5, no restitution, median of 3 runs\n",
                bench::kSteps);
    std::printf("iterations: KWZ %s; Bullet %s\n\n", bench::kwzIterations(), bench::bulletIterations());

    if (wanted(argc, argv, "S1")) {
    bench::Scene pile = bench::pileScene();
    RunResult ours = medianRun(bench::runKwz, pile);
    RunResult bullet = medianRun(bench::runBullet, pile);
    std::printf("%s (%zu cubes)\n", pile.name, pile.boxes.size() - 1);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", ours.meanStepMs, bullet.meanStepMs,
                ratio(ours.meanStepMs, bullet.meanStepMs));
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "max step (ms)", ours.maxStepMs, bullet.maxStepMs,
                ratio(ours.maxStepMs, bullet.maxStepMs));
    std::printf("  %-22s %12d %12d\n", "awake at the end", ours.awakeBodies, bullet.awakeBodies);
    std::printf("  %-22s %12.4f %12.4f\n", "max speed at end (m/s)", ours.maxSpeed, bullet.maxSpeed);
    std::printf("  %-22s %12.1f %12.1f %10.2f\n\n", "peak memory (KiB)", ours.peakBytes / 1024.0,
                bullet.peakBytes / 1024.0, ratio(double(ours.peakBytes), double(bullet.peakBytes)));

    }

    if (wanted(argc, argv, "S2")) {
    bench::Scene tower = bench::towerScene();
    RunResult ours = medianRun(bench::runKwz, tower);
    RunResult bullet = medianRun(bench::runBullet, tower);
    const float top = 0.5f + 19.0f;
    auto drift = [](const RunResult& r) { return std::sqrt(r.lastX * r.lastX + r.lastZ * r.lastZ); };
    std::printf("%s (20 cubes)\n", tower.name);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", ours.meanStepMs, bullet.meanStepMs,
                ratio(ours.meanStepMs, bullet.meanStepMs));
    std::printf("  %-22s %12.4f %12.4f\n", "top drift (m)", drift(ours), drift(bullet));
    std::printf("  %-22s %12.4f %12.4f\n", "top height error (m)", std::fabs(ours.lastY - top),
                std::fabs(bullet.lastY - top));
    std::printf("  %-22s %12d %12d\n\n", "awake at the end", ours.awakeBodies, bullet.awakeBodies);

    }

    if (wanted(argc, argv, "S3")) {
    bench::TerrainResult terrain = medianTerrain(bench::runKwzTerrain);
    bench::TerrainResult bulletTerrain = medianTerrain(bench::runBulletTerrain);
    std::printf("S3 terrain (%d spheres on %d triangles; Bullet: btBvhTriangleMeshShape)\n", bench::kTerrainSpheres,
                2 * bench::kTerrainCells * bench::kTerrainCells);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", terrain.meanStepMs, bulletTerrain.meanStepMs,
                ratio(terrain.meanStepMs, bulletTerrain.meanStepMs));
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "max step (ms)", terrain.maxStepMs, bulletTerrain.maxStepMs,
                ratio(terrain.maxStepMs, bulletTerrain.maxStepMs));
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mesh build (ms)", terrain.buildMs, bulletTerrain.buildMs,
                ratio(terrain.buildMs, bulletTerrain.buildMs));
    std::printf("  %-22s %12.3f %12s %10s\n", "stored mesh load (ms)", terrain.loadMs, "-", "-");
    std::printf("  %-22s %12.1f\n", "KWZ build / load", ratio(terrain.buildMs, terrain.loadMs));
    std::printf("  %-22s %12d %12d\n", "awake at the end", terrain.awakeBodies, bulletTerrain.awakeBodies);
    std::printf("  %-22s %12d %12d\n\n", "fallen through", terrain.fallenThrough, bulletTerrain.fallenThrough);

    }

    if (wanted(argc, argv, "S4")) {
    bench::ChainResult chain = medianChain(bench::runKwzChain);
    bench::ChainResult bulletChain = medianChain(bench::runBulletChain);
    std::printf("S4 chain (%d links, ball joints, no collisions, no damping)\n", bench::kChainLinks);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", chain.meanStepMs, bulletChain.meanStepMs,
                ratio(chain.meanStepMs, bulletChain.meanStepMs));
    std::printf("  %-22s %12.4f %12.4f\n", "widest gap 60 steps (m)", chain.firstSecondGap,
                bulletChain.firstSecondGap);
    std::printf("  %-22s %12.4f %12.4f\n", "widest gap run (m)", chain.runGap, bulletChain.runGap);
    }
    return 0;
}
