#!/usr/bin/env bash
# Installs what is missing, builds the native plug-in and the runner, and
# runs the falling-boxes example: the results it writes are printed and its
# picture is written to build/native/falling_boxes.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target KWZ kwzrun
mkdir -p build/native/demo
(cd build/native/demo && ../runner/kwzrun ../../../examples/falling_boxes.dba --frames 301 --picture ../falling_boxes.svg)
tr -d '\r' < build/native/demo/results.txt
echo "picture: build/native/falling_boxes.svg"
