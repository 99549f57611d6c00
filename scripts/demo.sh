#!/usr/bin/env bash
# Installs what is missing, builds the native plug-in and runs the demo scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target kwz_demo
./build/native/examples/kwz_demo
