#!/usr/bin/env bash
# Builds the release: build/package/KWZ-<version>.zip, laid out as a DBPro
# install, so that a user unzips it into the DBPro folder:
#   Compiler/plugins-user/KWZ.dll   the plug-in, where the compiler finds it
#   Editor/Keywords/KWZ.ini         the editor's keywords, help links and hints
#   Help/KWZ/                       a page per command, an index per subsystem
#   Projects/KWZ/                   the examples as projects, with Newton.dll
#   KWZ-INSTALL.txt                 install, upgrade and what a game ships
# A compiled game loads KWZ.dll from its own temporary copy, and Windows then
# finds Newton.dll only beside the game's .exe (or in the system folders):
# hence Newton.dll in the project folder, where the editor builds the .exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs" --target kwzrun KWZ generate_help
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target KWZ Newton

kwzrun=build/native/runner/kwzrun
scratch=build/package/scratch
rm -rf build/package
mkdir -p "$scratch"
echo 'print KWZ_GetVersion()' > "$scratch/version.dba"
version=$("$kwzrun" "$scratch/version.dba" --frames 1 2>/dev/null)
[[ "$version" =~ ^[0-9]+\.[0-9]+$ ]] || { echo "package.sh: unexpected version '$version'" >&2; exit 1; }

stage=build/package/KWZ-$version
mkdir -p "$stage/Compiler/plugins-user" "$stage/Projects/KWZ" "$stage/Help/KWZ/pictures"
# Without their debug information: a game carries KWZ.dll inside its .exe.
i686-w64-mingw32-strip --strip-debug -o "$stage/Compiler/plugins-user/KWZ.dll" build/windows/bin/KWZ.dll
i686-w64-mingw32-strip --strip-debug -o "$stage/Projects/KWZ/Newton.dll" build/windows/bin/Newton.dll

crlf() { sed 's/\r$//; s/$/\r/'; }
for program in examples/*.dba; do
  name=$(basename "$program" .dba)
  crlf < "$program" > "$stage/Projects/KWZ/$name.dba"
  printf '%s\n' "; **** Dark BASIC Professional Project File ****" "version=DBP1.00" "project name=$name" \
    "main=$name.dba" "executable=$name.exe" "build type=exe" "compression=NO" "encryption=NO" \
    "card options window=NO" "CLI=NO" "CommandLineArguments=" "app title=$name" "graphics mode=window" \
    "fullscreen resolution=640x480x32" "window resolution=640x480" | crlf > "$stage/Projects/KWZ/$name.dbpro"
  "$kwzrun" "$program" --frames 300 --picture "$stage/Help/KWZ/pictures/$name.svg" >/dev/null 2>"$scratch/run.log" ||
    { cat "$scratch/run.log" >&2; exit 1; }
done

build/native/plugin/generate_help "$version" examples "$stage"

crlf > "$stage/KWZ-INSTALL.txt" <<TEXT
KWZ $version: rigid-body physics for DBPro

Install
  1. Close the DBPro editor.
  2. Unzip this archive into your DBPro folder (the one that holds Compiler
     and Editor), merging its folders with yours.
  3. Start the editor: the KWZ_ commands are coloured and completed, their
     help opens Help\\KWZ\\commands, and Help\\KWZ\\index.htm lists them all.
  The examples are projects in Projects\\KWZ.

Newton.dll: what you put beside your game
  KWZ.dll needs the physics engine, Newton.dll. A compiled game carries
  KWZ.dll inside its .exe and unpacks it into a temporary folder when it
  starts; Windows then looks for Newton.dll beside the game's .exe, then in
  the Windows system folders. Newton.dll in Compiler\\plugins-user is not
  found, and the game stops before its first line.
  - While developing: copy Projects\\KWZ\\Newton.dll into your project's
    folder, beside its .dba, where the editor builds and runs the .exe.
  - To ship a game: give players your .exe with Newton.dll beside it, in the
    same folder. Do not ship KWZ.dll: it is inside the .exe.

Upgrade
  Unzip the new release over the old one: it replaces KWZ.dll, KWZ.ini, the
  pages in Help\\KWZ and the examples. Copy the new Projects\\KWZ\\Newton.dll
  into each of your project folders (KWZ.dll and Newton.dll must come from
  the same release), rebuild your games and ship the new Newton.dll with them.

Remove
  Delete Compiler\\plugins-user\\KWZ.dll, Editor\\Keywords\\KWZ.ini, Help\\KWZ
  and Projects\\KWZ.
TEXT

rm -rf "$scratch"
zipfile=$PWD/build/package/KWZ-$version.zip
(cd "$stage" && zip -q -r -X "$zipfile" .)
echo "$zipfile"
