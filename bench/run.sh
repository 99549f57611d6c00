#!/bin/sh
# Builds the engine64 preset (64-bit, -O2) and the engine32 one (32-bit SSE2
# with the shipped build's flags, -O2) and runs the benchmarks, the 32-bit
# build's box scenes in turns with the 64-bit ones.
set -e
cd "$(dirname "$0")/.."
cmake --preset engine32 >/dev/null
cmake --build --preset engine32
cmake --preset engine64 >/dev/null
cmake --build --preset engine64
build/engine64/bench/kwz_bench "$PWD/build/engine32/bench/kwz_engine32"
