#!/usr/bin/env bash
# Installs what is missing, builds both toolchains and runs every test:
# native (GoogleTest) and the real DLLs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
# The runner's Wine suite needs the Windows build: it is configured in last.
cmake --preset native -DKWZ_WINDOWS_RUNNER= >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"
# The whole native suite again under AddressSanitizer and UBSan, then a
# minute of the command-sequence fuzzer from its committed corpus (a failing
# input is left in build/sanitize/fuzz, replayable as a corpus folder). The
# fuzzer runs in that folder, where the files its commands save land too.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"
mkdir -p build/sanitize/fuzz
(cd build/sanitize/fuzz && ../tests/fuzz/command_fuzz --seconds 60 --artifacts . "$OLDPWD/tests/fuzz/corpus")
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
ctest --preset windows -j"$jobs"
# The release as a user gets it, unpacked into the released DBPro and run there.
release=$(bash scripts/package.sh | tail -1)
bash tests/package/dbpro_package_test.sh "$release"
# The Windows runner against the native one: the same programs, the same traces.
cmake --preset native -DKWZ_WINDOWS_RUNNER="$PWD/build/windows/bin/kwzrun.exe" >/dev/null
cmake --build --preset native -j"$jobs" --target runner_wine_tests
ctest --preset native -R '^wine\.'
# The released DBPro, when it is here: every example and the language
# programs of tests/dbpro mean the same there as in both runners.
bash scripts/dbpro_compare.sh
