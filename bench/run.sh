#!/bin/sh
# Builds the engine64 preset (64-bit, -O2) and runs the benchmarks.
set -e
cd "$(dirname "$0")/.."
cmake --preset engine64 >/dev/null
cmake --build --preset engine64
build/engine64/bench/kwz_bench
