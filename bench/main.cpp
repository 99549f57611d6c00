// kwz_bench: every scene on our engine and on Bullet, three runs each, the
// median run by mean step time reported, with our/Bullet ratios.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ragdoll_pile.h"
#include "scenes.h"

namespace {

using bench::RunResult;

template <typename Result>
Result medianOf3(Result (*run)()) {
    std::vector<Result> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run());
    std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.meanStepMs < b.meanStepMs; });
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

}  // namespace

int main() {
    std::printf("dt 1/60, one sub-step, gravity -20, %d steps, friction 0.5, no restitution, median of 3 runs\n",
                bench::kSteps);
    std::printf("iterations: KWZ %s; Bullet %s\n\n", bench::kwzIterations(), bench::bulletIterations());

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

    bench::Scene tower = bench::towerScene();
    ours = medianRun(bench::runKwz, tower);
    bullet = medianRun(bench::runBullet, tower);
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

    bench::RagDollPileResult dolls = medianOf3(bench::runKwzRagDollPile);
    bench::RagDollPileResult bulletDolls = medianOf3(bench::runBulletRagDollPile);
    std::printf("S3 rag-doll pile (%d figures of %d bones, %d steps)\n", figure::kPileFigures, figure::kBoneCount,
                bench::kRagDollSteps);
    std::printf("  %-26s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-26s %12.3f %12.3f %10.2f\n", "mean step (ms)", dolls.meanStepMs, bulletDolls.meanStepMs,
                ratio(dolls.meanStepMs, bulletDolls.meanStepMs));
    std::printf("  %-26s %12.3f %12.3f %10.2f\n", "max step (ms)", dolls.maxStepMs, bulletDolls.maxStepMs,
                ratio(dolls.maxStepMs, bulletDolls.maxStepMs));
    std::printf("  %-26s %12.5f %12.5f %10.3f\n", "max joint separation (/len)", dolls.maxSeparation,
                bulletDolls.maxSeparation, ratio(dolls.maxSeparation, bulletDolls.maxSeparation));
    std::printf("  %-26s %12.3f %12.3f\n", "max bone speed (m/s)", dolls.maxBoneSpeed, bulletDolls.maxBoneSpeed);
    std::printf("  %-26s %12.4f %12.4f\n", "fastest bone at end (m/s)", dolls.speedAtEnd, bulletDolls.speedAtEnd);
    std::printf("  %-26s %12d %12d\n", "awake bones at the end", dolls.awakeBones, bulletDolls.awakeBones);
    return 0;
}
