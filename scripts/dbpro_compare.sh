#!/usr/bin/env bash
# Runs every example and every language program of tests/dbpro in the
# released DBPro (compiled by its compiler, run headless under Wine with the
# Windows KWZ.dll and Newton.dll), in the native kwzrun and in the Windows
# kwzrun, and compares what they report: the results.txt each program
# writes, byte for byte (integers and strings exactly, floats as the program
# prints them), and for a program whose first line says
# "rem expect: Runtime Error N at line L" or "rem expect: compile error at
# line L", that error. Programs may be named as arguments; all of them by
# default. Needs the native and Windows builds. Without DBPro
# (../shared/dbpro beside the repository, or the folder KWZ_DBPRO names) it
# says why and skips.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
dbpro=${KWZ_DBPRO:-$repo/../shared/dbpro}
if [ ! -f "$dbpro/run.sh" ] || [ ! -f "$dbpro/setup.sh" ]; then
  echo "DBPro comparison skipped: no released DBPro at $dbpro (set KWZ_DBPRO to its folder)"
  exit 0
fi
dbpro=$(cd "$dbpro" && pwd)
native=$repo/build/native/runner/kwzrun
windows=$repo/build/windows/bin
for f in "$native" "$windows/kwzrun.exe" "$windows/KWZ.dll" "$windows/Newton.dll"; do
  [ -f "$f" ] || { echo "DBPro comparison: $f is missing (build the native and windows presets first)"; exit 1; }
done
root=$repo/build/dbpro
if ! setup=$(bash "$dbpro/setup.sh" "$root" 2>&1); then
  echo "DBPro comparison skipped: $dbpro/setup.sh could not lay DBPro out: $setup"
  exit 0
fi
scratch=$repo/build/dbpro-compare
rm -rf "$scratch"
mkdir -p "$scratch"
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree=,mshtml=

# The error a kwzrun run reported, as "Runtime Error N at line L" or
# "compile error at line L"; nothing when it ended well.
kwzrun_error() {  # status stderr-file
  [ "$1" = 0 ] && return
  local first
  first=$(grep -m1 -E '^.*:[0-9]+:[0-9]+: ' "$2")
  local line
  line=$(printf '%s' "$first" | sed -E 's/^.*:([0-9]+):[0-9]+: .*$/\1/')
  if printf '%s' "$first" | grep -q ': Runtime Error '; then
    printf 'Runtime Error %s at line %s' "$(printf '%s' "$first" | sed -E 's/^.*: Runtime Error ([0-9]+).*$/\1/')" "$line"
  else
    printf 'compile error at line %s' "$line"
  fi
}

failures=0
total=0
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(examples/*.dba tests/dbpro/*.dba)
for program in "${programs[@]}"; do
  name=$(basename "$program" .dba)
  expect=$(sed -n '1s/^rem expect: //p' "$program" | tr -d '\r')
  total=$((total + 1))
  mkdir -p "$scratch/$name/native" "$scratch/$name/windows"

  # The released DBPro. A runtime error shows as a message box, which waits
  # until the run times out; its text is in Wine's message-box trace. A
  # program that runs to its end takes its frames at its sync rate, drawn in
  # software: on a busy two-core machine that is several times real time.
  timeout=240
  [ -n "$expect" ] && timeout=15
  log=$scratch/$name/dbpro.log
  EXTRA_DLLS="$windows/Newton.dll" WINEDEBUG=-all,+msgbox RUN_TIMEOUT=$timeout \
    bash "$dbpro/run.sh" "$root" "$windows/KWZ.dll" "$program" results.txt > "$log" 2>&1
  dbpro_error=""
  if grep -aq '^COMPILER ERROR: ' "$log"; then
    dbpro_error="compile error at line $(grep -a -m1 '^COMPILER ERROR: ' "$log" | sed -E 's/.* at line ([0-9]+).*/\1/')"
  elif grep -aq 'Runtime Error [0-9]* - .* at line [0-9]*' "$log"; then
    dbpro_error=$(grep -a -m1 -o 'Runtime Error [0-9]* - .* at line [0-9]*' "$log" | sed -E 's/(Runtime Error [0-9]+) - .* (at line [0-9]+)/\1 \2/')
  fi
  dbpro_results=$root/work/$name/results.txt

  (cd "$scratch/$name/native" && "$native" --frames 100000 "$repo/$program" > stdout.txt 2> stderr.txt)
  native_status=$?
  (cd "$scratch/$name/windows" && WINEPREFIX=$repo/build/windows/wineprefix \
    wine "$windows/kwzrun.exe" --frames 100000 "$repo/$program" > stdout.txt 2> stderr.txt)
  windows_status=$?
  native_error=$(kwzrun_error "$native_status" "$scratch/$name/native/stderr.txt")
  windows_error=$(kwzrun_error "$windows_status" "$scratch/$name/windows/stderr.txt")

  problems=""
  [ "$dbpro_error" = "$expect" ] || problems="$problems; DBPro: '${dbpro_error:-no error}', expected '${expect:-no error}'"
  [ "$native_error" = "$expect" ] || problems="$problems; kwzrun: '${native_error:-no error}', expected '${expect:-no error}'"
  [ "$windows_error" = "$expect" ] || problems="$problems; kwzrun.exe: '${windows_error:-no error}', expected '${expect:-no error}'"
  if [[ "$expect" != compile* ]]; then
    if [ ! -f "$dbpro_results" ]; then
      problems="$problems; DBPro wrote no results.txt (see $log)"
    else
      tr -d '\r' < "$dbpro_results" > "$scratch/$name/dbpro.txt"
      for build in native windows; do
        tr -d '\r' < "$scratch/$name/$build/results.txt" > "$scratch/$name/$build.txt" 2>/dev/null
        if ! diff "$scratch/$name/dbpro.txt" "$scratch/$name/$build.txt" > "$scratch/$name/$build.diff"; then
          problems="$problems; the $build kwzrun's results differ from DBPro's:
$(head -n 8 "$scratch/$name/$build.diff")"
        fi
      done
    fi
  fi
  if [ -z "$problems" ]; then
    echo "DBPro comparison: $program: the same in DBPro, kwzrun and kwzrun.exe${expect:+ ($expect)}"
  else
    echo "DBPro comparison: $program: FAILED${problems}"
    failures=$((failures + 1))
  fi
done
echo "DBPro comparison: $((total - failures)) of $total programs agree"
[ "$failures" = 0 ]
