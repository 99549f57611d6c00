#!/usr/bin/env bash
# Installs what is missing, builds both toolchains and runs every test:
# native (GoogleTest) and the real DLLs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs" --target plugin_tests engine_tests
ctest --preset sanitize -j"$jobs" -R '^(World|Vector|Matrix|Euler|Inertia|Command|Host|Identifier|Collision|Bod|Forces|Buoyancy|Contacts|Scenario|Properties)|Test\.'
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
ctest --preset windows -j"$jobs"
