// kwz_bench: every scene on our engine and on Bullet, three runs each, the
// median run by mean step time reported, with our/Bullet ratios. Given the
// path of kwz_engine32, the piles of cubes also run on our 32-bit build, in
// turns with the other two.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ragdoll_pile.h"
#include "scenes.h"

namespace {

using bench::RunResult;

// Runs the scenes on each engine and prints tables of times, end states and ratios. Piles and the
// tower go through runSideBySide, which takes the engines in turns; terrain, chain and rag dolls
// go through this helper, which finishes three runs of one engine before the next begins. Either
// way the run with the middle mean step is kept whole, so its other figures belong to that same
// run and are not medians themselves. The piles are gathered by size for the growth, comparison
// and goal tables.
template <typename Result>
Result medianOf3(Result (*run)()) {
    std::vector<Result> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run());
    std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.meanStepMs < b.meanStepMs; });
    return runs[1];
}

// Sorts the caller's list in place and needs three runs in it. Means of 5.1, 4.8 and 9.0 ms give
// the 5.1 run, so one slow run does not shift the result.
RunResult median(std::vector<RunResult>& runs) {
    std::sort(runs.begin(), runs.end(),
              [](const RunResult& a, const RunResult& b) { return a.meanStepMs < b.meanStepMs; });
    return runs[1];
}

// The 32-bit build of our engine (kwz_engine32), given on the command line:
// it runs in its own process, so it cannot be linked in here.
const char* gEngine32 = nullptr;

// One run of the pile of the given side on the 32-bit build.
RunResult runKwz32(int side) {
    char command[4096];
    // The quotes keep a path with spaces in one piece for the shell.
    std::snprintf(command, sizeof command, "'%s' %d", gEngine32, side);
    RunResult r;
    FILE* out = popen(command, "r");
    // The order must match the line kwz_engine32 prints. That line carries five figures; the other
    // fields of the result keep their initial values.
    int read = out ? std::fscanf(out, "%lf %lf %lf %lf %d", &r.awakeStepMs, &r.settleStepMs, &r.meanStepMs,
                                 &r.maxStepMs, &r.awakeBodies)
                   : 0;
    // The test order matters: pclose runs only on an open pipe, and after the read, and it yields
    // the child's exit status. Any failure ends the whole benchmark, so no table is printed with a
    // missing run.
    if (!out || pclose(out) != 0 || read != 5) {
        std::fprintf(stderr, "kwz_bench: %s gave no figures\n", command);
        std::exit(1);
    }
    return r;
}

// Three runs of each engine, taken in turns, so a change in the machine's
// load falls on all alike; the median run of each by mean step. Piles of
// cubes (side > 0) also run with our contact batches four lanes wide where
// they are eight by default, and on the 32-bit build when it is given.
struct SideBySide {
    // ours4 and ours32 stay at their initial values when those runs were not made; readers must
    // check the same conditions before using them.
    RunResult ours, ours4, ours32, bullet;
};
SideBySide runSideBySide(const bench::Scene& scene, int side = 0) {
    // Where the widest batch is already four lanes, a second run at four would repeat the default.
    // A side of 0 marks a scene that is not a pile.
    const bool narrower = side > 0 && bench::kwzWidestLanes() > 4;
    std::vector<RunResult> ours, ours4, ours32, bullet;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(bench::runKwz(scene));
        if (narrower) ours4.push_back(bench::runKwz(scene, 4));
        // The other process builds its pile from the side alone, so side must describe the same
        // scene that was passed in.
        if (gEngine32 && side > 0) ours32.push_back(runKwz32(side));
        bullet.push_back(bench::runBullet(scene));
    }
    SideBySide result{median(ours), {}, {}, median(bullet)};
    // median reads the second entry, so it must not be called on a list that was never filled.
    if (!ours4.empty()) result.ours4 = median(ours4);
    if (!ours32.empty()) result.ours32 = median(ours32);
    return result;
}

// A zero or negative divisor gives 0 instead of infinity, which keeps the columns readable.
double ratio(double ours, double theirs) { return theirs > 0.0 ? ours / theirs : 0.0; }

// Lower is better for ours: 2 ms against 4 ms prints 0.50.
void printRow(const char* label, double ours, double theirs) {
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", label, ours, theirs, ratio(ours, theirs));
}

// The step ranges in the labels are plain text, so a change to kAwakeSteps or kSettleSteps must be
// carried over here.
void printStepTimes(const RunResult& ours, const RunResult& theirs) {
    printRow("steps 1-30 (ms)", ours.awakeStepMs, theirs.awakeStepMs);
    printRow("steps 1-120 (ms)", ours.settleStepMs, theirs.settleStepMs);
    printRow("mean step (ms)", ours.meanStepMs, theirs.meanStepMs);
    printRow("max step (ms)", ours.maxStepMs, theirs.maxStepMs);
}

// The exponent e of time ~ N^e between the smallest and largest pile.
double growth(double small, double large, double sizeRatio) {
    // From time = c * N^e, the constant cancels in the quotient. 2 ms growing to 40 ms over 16
    // times the cubes gives ln 20 / ln 16 = 1.08, a little above linear. Times of zero have no
    // logarithm and give 0.
    return small > 0.0 && large > 0.0 ? std::log(large / small) / std::log(sizeRatio) : 0.0;
}

// Filled by position in main, so the order of the fields matters.
struct PileRuns {
    int cubes;
    RunResult ours, ours4, ours32, bullet;
};

// Another build or setting of ours (first column) against our 64-bit
// default, pile by pile; with narrower, also against our 64-bit build at 4
// lanes, the width the 32-bit build has.
void printOursAgainstOurs(const std::vector<PileRuns>& piles, RunResult PileRuns::*other, const char* title,
                          const char* column, const char* defaultColumn, const char* ratioName, bool narrower) {
    std::printf("%s\n", title);
    std::printf("  %-22s %12s %12s %10s", "", column, defaultColumn, ratioName);
    // Without the extra columns the format is a bare newline, and printf ignores the arguments
    // left over.
    std::printf(narrower ? " %12s %10s\n" : "\n", "64, 4 lanes", "32/4-lane");
    for (const PileRuns& p : piles) {
        // The member pointer picks which set of runs is compared, so one function serves both the
        // lane table and the 32-bit table.
        const RunResult& o = p.*other;
        const struct {
            const char* name;
            // Pointing at the field lets each row read the same figure from all the results it
            // sets side by side.
            double RunResult::*figure;
        } rows[] = {{"steps 1-30", &RunResult::awakeStepMs},
                    {"steps 1-120", &RunResult::settleStepMs},
                    {"max step", &RunResult::maxStepMs}};
        for (const auto& row : rows) {
            char label[64];
            std::snprintf(label, sizeof label, "%d, %s (ms)", p.cubes, row.name);
            // The dot binds tighter than .*, so this reads o.*(row.figure).
            std::printf("  %-22s %12.3f %12.3f %10.2f", label, o.*row.figure, p.ours.*row.figure,
                        ratio(o.*row.figure, p.ours.*row.figure));
            // ours4 holds runs only where the default is wider than four lanes; the caller passes
            // that same condition as narrower.
            if (narrower) {
                std::printf(" %12.3f %10.2f", p.ours4.*row.figure, ratio(o.*row.figure, p.ours4.*row.figure));
            }
            std::printf("\n");
        }
    }
    std::printf("\n");
}

// The speed goals, each beside its figure from the runs above.
void printGoals(const PileRuns& s1, const PileRuns& large, bool have32) {
    struct Goal {
        const char* figure;
        double value, limit;
    };
    // Each value is a ratio of ours to the other side, and a goal is met at or below its limit.
    const Goal goals[] = {
        {"S1 steps 1-30, KWZ/Bullet", ratio(s1.ours.awakeStepMs, s1.bullet.awakeStepMs), 0.40},
        {"S1 max step, KWZ/Bullet", ratio(s1.ours.maxStepMs, s1.bullet.maxStepMs), 0.50},
        {"4000 cubes max step, KWZ/Bullet", ratio(large.ours.maxStepMs, large.bullet.maxStepMs), 0.35},
        {"S1 steps 1-30, KWZ 32/64-bit", ratio(s1.ours32.awakeStepMs, s1.ours.awakeStepMs), 1.10},
    };
    std::printf("goals\n");
    std::printf("  %-34s %8s %8s\n", "", "ratio", "goal");
    for (const Goal& g : goals) {
        // A limit above 1 is what marks the 32-bit goal; a new goal with such a limit would also
        // be skipped when no 32-bit build is given.
        if (!have32 && g.limit > 1.0) {
            std::printf("  %-34s %8s %8s  no 32-bit build given\n", g.figure, "-", "-");
            continue;
        }
        // The test uses the unrounded value: 0.404 against 0.40 prints as 0.40 and is still not
        // met.
        std::printf("  %-34s %8.2f  <= %.2f  %s\n", g.figure, g.value, g.limit, g.value <= g.limit ? "met" : "not met");
    }
    std::printf("\n");
}

void printPiles(const std::vector<PileRuns>& piles) {
    for (const PileRuns& p : piles) {
        std::printf("pile of %d cubes\n", p.cubes);
        std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
        printStepTimes(p.ours, p.bullet);
        std::printf("  %-22s %12d %12d\n", "awake at the end", p.ours.awakeBodies, p.bullet.awakeBodies);
    }
    // The growth figures compare the first and last entries, so the list must not be empty and
    // must run from the smallest pile to the largest.
    const PileRuns& a = piles.front();
    const PileRuns& b = piles.back();
    // Converted before dividing so that a size ratio which is not whole keeps its fraction; 4000
    // over 250 gives 16.
    const double n = double(b.cubes) / double(a.cubes);
    std::printf("growth exponent, time ~ N^e, %d to %d cubes\n", a.cubes, b.cubes);
    std::printf("  %-22s %12s %12s\n", "", "KWZ", "Bullet");
    std::printf("  %-22s %12.2f %12.2f\n", "steps 1-30", growth(a.ours.awakeStepMs, b.ours.awakeStepMs, n),
                growth(a.bullet.awakeStepMs, b.bullet.awakeStepMs, n));
    std::printf("  %-22s %12.2f %12.2f\n", "steps 1-120", growth(a.ours.settleStepMs, b.ours.settleStepMs, n),
                growth(a.bullet.settleStepMs, b.bullet.settleStepMs, n));
    std::printf("  %-22s %12.2f %12.2f\n", "mean step", growth(a.ours.meanStepMs, b.ours.meanStepMs, n),
                growth(a.bullet.meanStepMs, b.bullet.meanStepMs, n));
    std::printf("  %-22s %12.2f %12.2f\n\n", "max step", growth(a.ours.maxStepMs, b.ours.maxStepMs, n),
                growth(a.bullet.maxStepMs, b.bullet.maxStepMs, n));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: kwz_bench [path of kwz_engine32]\n");
        return 2;
    }
    if (argc == 2) gEngine32 = argv[1];
    std::printf("dt 1/60, one sub-step, gravity -20, %d steps, friction 0.5, no restitution, median of 3 runs\n",
                bench::kSteps);
    std::printf("iterations: KWZ %s; Bullet %s\n\n", bench::kwzIterations(), bench::bulletIterations());

    bench::Scene pile = bench::pileScene();
    // The scene comes from pileScene's default arguments, so kS1Side must name the side those
    // defaults build, or the 32-bit process would run another pile.
    SideBySide pileRuns = runSideBySide(pile, bench::kS1Side);
    RunResult ours = pileRuns.ours;
    RunResult bullet = pileRuns.bullet;
    // The box list has one entry beyond the cubes, and the count leaves it out.
    std::printf("%s (%zu cubes)\n", pile.name, pile.boxes.size() - 1);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    printStepTimes(ours, bullet);
    std::printf("  %-22s %12d %12d\n", "awake at the end", ours.awakeBodies, bullet.awakeBodies);
    std::printf("  %-22s %12.4f %12.4f\n", "max speed at end (m/s)", ours.maxSpeed, bullet.maxSpeed);
    std::printf("  %-22s %12.1f %12.1f %10.2f\n\n", "peak memory (KiB)", ours.peakBytes / 1024.0,
                bullet.peakBytes / 1024.0, ratio(double(ours.peakBytes), double(bullet.peakBytes)));

    std::vector<PileRuns> piles;
    bench::Scene small = bench::pileScene(5, "pile");
    SideBySide smallRuns = runSideBySide(small, 5);
    // The cube counts are written out by hand and follow 10 * side * side: 5 gives 250, 10 gives
    // 1000, 20 gives 4000.
    piles.push_back({250, smallRuns.ours, smallRuns.ours4, smallRuns.ours32, smallRuns.bullet});
    // The S1 runs made above serve as the middle pile and are not repeated. The list must stay in
    // rising order, since printPiles uses its ends and printGoals is given entries 1 and 2.
    piles.push_back({1000, ours, pileRuns.ours4, pileRuns.ours32, bullet});
    bench::Scene large = bench::pileScene(20, "pile");
    SideBySide largeRuns = runSideBySide(large, 20);
    piles.push_back({4000, largeRuns.ours, largeRuns.ours4, largeRuns.ours32, largeRuns.bullet});
    printPiles(piles);
    // The same condition as in runSideBySide; at four lanes or fewer ours4 was never filled and
    // there is nothing to compare.
    if (bench::kwzWidestLanes() > 4) {
        printOursAgainstOurs(piles, &PileRuns::ours4, "KWZ 64-bit, contact batches of 4 lanes (SSE2) against 8 (AVX)",
                             "4 lanes", "8 lanes", "4/8", false);
    } else {
        std::printf("KWZ 64-bit: contact batches of 4 lanes only (no AVX here)\n\n");
    }
    if (gEngine32) {
        printOursAgainstOurs(piles, &PileRuns::ours32, "KWZ 32-bit (SSE2, the shipped flags) against 64-bit, same scenes",
                             "32-bit", "64-bit", "32/64", bench::kwzWidestLanes() > 4);
    }
    printGoals(piles[1], piles[2], gEngine32 != nullptr);

    bench::Scene tower = bench::towerScene();
    // No side is given, so the tower runs only on our default build and on Bullet.
    SideBySide towerRuns = runSideBySide(tower);
    ours = towerRuns.ours;
    bullet = towerRuns.bullet;
    // Centre height of the top cube in an undisturbed stack: the lowest of 20 unit cubes is
    // centred at 0.5, and 19 more lie on it, giving 19.5.
    const float top = 0.5f + 19.0f;
    // Horizontal distance from the y axis, so it is a drift only for a tower that starts at x = z
    // = 0. 0.03 in x and 0.04 in z give 0.05.
    auto drift = [](const RunResult& r) { return std::sqrt(r.lastX * r.lastX + r.lastZ * r.lastZ); };
    std::printf("%s (20 cubes)\n", tower.name);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", ours.meanStepMs, bullet.meanStepMs,
                ratio(ours.meanStepMs, bullet.meanStepMs));
    std::printf("  %-22s %12.4f %12.4f\n", "top drift (m)", drift(ours), drift(bullet));
    // The absolute value hides the direction: a stack that sank and one that was pushed up by the
    // same amount print alike.
    std::printf("  %-22s %12.4f %12.4f\n", "top height error (m)", std::fabs(ours.lastY - top),
                std::fabs(bullet.lastY - top));
    std::printf("  %-22s %12d %12d\n\n", "awake at the end", ours.awakeBodies, bullet.awakeBodies);

    bench::TerrainResult terrain = medianOf3(bench::runKwzTerrain);
    bench::TerrainResult bulletTerrain = medianOf3(bench::runBulletTerrain);
    // Each square cell of the terrain grid is split into two triangles.
    std::printf("S3 terrain (%d spheres on %d triangles; Bullet: btBvhTriangleMeshShape)\n", bench::kTerrainSpheres,
                2 * bench::kTerrainCells * bench::kTerrainCells);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", terrain.meanStepMs, bulletTerrain.meanStepMs,
                ratio(terrain.meanStepMs, bulletTerrain.meanStepMs));
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "max step (ms)", terrain.maxStepMs, bulletTerrain.maxStepMs,
                ratio(terrain.maxStepMs, bulletTerrain.maxStepMs));
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mesh build (ms)", terrain.buildMs, bulletTerrain.buildMs,
                ratio(terrain.buildMs, bulletTerrain.buildMs));
    // Loading a stored mesh is timed for our engine only, so the Bullet columns hold dashes.
    std::printf("  %-22s %12.3f %12s %10s\n", "stored mesh load (ms)", terrain.loadMs, "-", "-");
    // How many times faster loading is than building: 50 ms against 2 ms prints 25.0.
    std::printf("  %-22s %12.1f\n", "KWZ build / load", ratio(terrain.buildMs, terrain.loadMs));
    std::printf("  %-22s %12d %12d\n", "awake at the end", terrain.awakeBodies, bulletTerrain.awakeBodies);
    std::printf("  %-22s %12d %12d\n\n", "fallen through", terrain.fallenThrough, bulletTerrain.fallenThrough);

    // All three runs of our chain finish before Bullet's begin, unlike the piles, so a change in
    // machine load can fall on one engine alone.
    bench::ChainResult chain = medianOf3(bench::runKwzChain);
    bench::ChainResult bulletChain = medianOf3(bench::runBulletChain);
    std::printf("S4 chain (%d links, ball joints, no collisions, no damping)\n", bench::kChainLinks);
    std::printf("  %-22s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-22s %12.3f %12.3f %10.2f\n", "mean step (ms)", chain.meanStepMs, bulletChain.meanStepMs,
                ratio(chain.meanStepMs, bulletChain.meanStepMs));
    // Both gaps are maxima, the first over steps 1 to 60 and the second over the whole run, so the
    // second is never the smaller.
    std::printf("  %-22s %12.4f %12.4f\n", "widest gap 60 steps (m)", chain.firstSecondGap,
                bulletChain.firstSecondGap);
    std::printf("  %-22s %12.4f %12.4f\n", "widest gap run (m)", chain.runGap, bulletChain.runGap);
    std::printf("\n");

    bench::RagDollPileResult dolls = medianOf3(bench::runKwzRagDollPile);
    bench::RagDollPileResult bulletDolls = medianOf3(bench::runBulletRagDollPile);
    std::printf("S5 rag-doll pile (%d figures of %d bones, %d steps)\n", figure::kPileFigures, figure::kBoneCount,
                bench::kRagDollSteps);
    std::printf("  %-26s %12s %12s %10s\n", "", "KWZ", "Bullet", "KWZ/Bullet");
    std::printf("  %-26s %12.3f %12.3f %10.2f\n", "mean step (ms)", dolls.meanStepMs, bulletDolls.meanStepMs,
                ratio(dolls.meanStepMs, bulletDolls.meanStepMs));
    // This label is built from the constant, so it follows a change to the number of landing
    // steps.
    char landing[32];
    std::snprintf(landing, sizeof landing, "steps 1-%d (ms)", bench::kRagDollLandingSteps);
    std::printf("  %-26s %12.3f %12.3f %10.2f\n", landing, dolls.landingStepMs,
                bulletDolls.landingStepMs, ratio(dolls.landingStepMs, bulletDolls.landingStepMs));
    std::printf("  %-26s %12.3f %12.3f %10.2f\n", "max step (ms)", dolls.maxStepMs, bulletDolls.maxStepMs,
                ratio(dolls.maxStepMs, bulletDolls.maxStepMs));
    // A fraction of bone length, not metres; the extra decimals keep small separations from
    // printing as zero.
    std::printf("  %-26s %12.5f %12.5f %10.3f\n", "max joint separation (/len)", dolls.maxSeparation,
                bulletDolls.maxSeparation, ratio(dolls.maxSeparation, bulletDolls.maxSeparation));
    std::printf("  %-26s %12.3f %12.3f\n", "max bone speed (m/s)", dolls.maxBoneSpeed, bulletDolls.maxBoneSpeed);
    std::printf("  %-26s %12.4f %12.4f\n", "fastest bone at end (m/s)", dolls.speedAtEnd, bulletDolls.speedAtEnd);
    std::printf("  %-26s %12d %12d\n", "awake bones at the end", dolls.awakeBones, bulletDolls.awakeBones);
    return 0;
}
