// kwz_engine32: one run of a pile of cubes (scenes.h) on our engine, for
// kwz_bench to set beside its 64-bit runs. The argument is the pile's side
// (10: S1); prints the run's figures on one line, as readRunResult reads them.
#include <cstdio>
#include <cstdlib>

#include "scenes.h"

int main(int argc, char** argv) {
    const int side = argc == 2 ? std::atoi(argv[1]) : 0;
    if (side < 1 || side > 100) {
        std::fprintf(stderr, "usage: kwz_engine32 <pile side, 1-100>\n");
        return 2;
    }
    const bench::RunResult r = bench::runKwz(bench::pileScene(side, "pile"));
    std::printf("%.6f %.6f %.6f %.6f %d\n", r.awakeStepMs, r.settleStepMs, r.meanStepMs, r.maxStepMs, r.awakeBodies);
    return 0;
}
