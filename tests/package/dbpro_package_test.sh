#!/usr/bin/env bash
# The release in the released DBPro: unpacks the zip into a fresh copy of the
# DBPro folder, compiles resting_box.dba there with the real compiler, which
# finds KWZ.dll in Compiler/plugins-user where the zip put it, runs the .exe
# with the zip's Newton.dll beside it, as the install text tells a user, and
# checks what the program wrote: the version and where the box came to rest.
# Then it checks that Newton.dll beside KWZ.dll in plugins-user is not enough.
#   dbpro_package_test.sh KWZ-<version>.zip
# DBPro is looked for in $KWZ_DBPRO, else in ../shared/dbpro beside the
# repository; without it the test is skipped, saying so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
zipfile=$(realpath "${1:?usage: dbpro_package_test.sh KWZ-<version>.zip}")
dbpro=${KWZ_DBPRO:-$repo/../shared/dbpro}
if [ ! -f "$dbpro/run.sh" ] || [ ! -f "$dbpro/Install/Compiler/DBPCompiler.exe" ]; then
  echo "SKIPPED: the release test needs the released DBPro, not found at $dbpro (set KWZ_DBPRO to its folder)"
  exit 0
fi

root=$repo/build/dbpro-package
rm -rf "$root/Install" "$root/work"
bash "$dbpro/setup.sh" "$root" >/dev/null
unzip -q -o "$zipfile" -d "$root/Install"
version=$(basename "$zipfile" .zip); version=${version#KWZ-}

fail() { echo "FAILED: $*"; exit 1; }
[ -f "$root/Install/Compiler/plugins-user/KWZ.dll" ] || fail "the zip puts no KWZ.dll in Compiler/plugins-user"
engine=$root/Install/Projects/KWZ/Newton.dll
[ -f "$engine" ] || fail "the zip puts no Newton.dll in Projects/KWZ"

# "-": no plug-in is copied in; the compiler must find the unpacked one.
status=0
output=$(RUN_TIMEOUT=60 EXTRA_DLLS="$engine" bash "$dbpro/run.sh" "$root" - "$here/resting_box.dba" out.txt 2>&1 | tr -d '\0') || status=$?
[ "$status" -eq 0 ] || { echo "$output"; fail "run.sh exit code $status"; }
grep -q '^>>1=KWZ.dll' <<<"$output" || { echo "$output"; fail "the program was not built against KWZ.dll"; }

reported_version=$(sed -n 's/^version //p' <<<"$output")
rest_y=$(sed -n 's/^rest y //p' <<<"$output")
# str$ prints the float 1.23 as 1.23000001907.
awk -v got="$reported_version" -v want="$version" 'BEGIN { exit !(got != "" && got - want < 1e-6 && want - got < 1e-6) }' ||
  fail "version '$reported_version', the zip is $version"
# A box of side 2 rests on a slab whose top is y = 0: its centre at y = 1.
awk -v y="$rest_y" 'BEGIN { exit !(y != "" && y - 1 < 0.02 && 1 - y < 0.02) }' ||
  fail "the box rests at y = '$rest_y', not within 0.02 of 1"

# Why the zip does not put Newton.dll beside KWZ.dll: a game loads KWZ.dll from
# its own temporary copy, and Windows does not look in plugins-user for the
# engine, so the same program without Newton.dll beside its .exe never starts.
cp "$engine" "$root/Install/Compiler/plugins-user/"
status=0
RUN_TIMEOUT=10 bash "$dbpro/run.sh" "$root" - "$here/resting_box.dba" out.txt >/dev/null 2>&1 || status=$?
rm "$root/Install/Compiler/plugins-user/Newton.dll"
[ "$status" -eq 3 ] || fail "with Newton.dll only in plugins-user run.sh gave $status, not 3 (the game did not stop)"
echo "PASSED: KWZ $version built and ran in DBPro; the box rests at y = $rest_y; without Newton.dll beside the .exe it does not start"
