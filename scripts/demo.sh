#!/usr/bin/env bash
# Installs what is missing, builds the native plug-in and the runner, and
# runs the falling-boxes example: its frames are printed and its picture is
# written to build/native/falling_boxes.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target KWZ kwzrun
./build/native/runner/kwzrun examples/falling_boxes.dba --frames 300 --picture build/native/falling_boxes.svg
echo "picture: build/native/falling_boxes.svg"
