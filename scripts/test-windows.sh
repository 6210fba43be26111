#!/usr/bin/env bash
# The Windows part of the test command: builds the 32-bit Windows DLLs and
# test programs from the same tree with mingw-w64 into build-win32/ (or
# $WIN32_BUILD_DIR) and runs the suites as Win32 programs under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN32_BUILD_DIR:-$root/build-win32}
started=$(date +%s)

wx_config=$("$root/scripts/setup-windows.sh")
# The demo's screenshots are read by the native build's checker, since the
# toolkit's Windows build reads no PNG: built here unless the test command's
# native build has it already.
native=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
BUILD_TARGET=screenshot_check "$root/scripts/build.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -DKORVEX_SCREENSHOT_CHECK="$native/bin/screenshot_check" \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx_config" -DKORVEX_WARNINGS_AS_ERRORS=${KORVEX_WARNINGS_AS_ERRORS:-ON} >/dev/null
cmake --build "$build"
# The package a machine shop receives, checked below against the DLLs'
# import tables, and the check kit beside it, whose session is played from
# both ZIPs unpacked.
cmake --build "$build" --target package

echo "test-windows: export table of korvex.dll"
i686-w64-mingw32-objdump -p "$build/bin/korvex.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
for dll in korvex.dll hostcore.dll; do
  echo "test-windows: $dll $(stat -c %s "$build/bin/$dll") bytes"
done

# A prefix of the build's own, quiet, without the .NET and browser add-ons
# that a first start would offer to download.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

# wxWidgets for MSW and the OpenGL tests need a display.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
xvfb=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s $build/xvfb.display ]] && break
  sleep 0.1
done
export DISPLAY=:$(cat "$build/xvfb.display")

# A new prefix is made by wineboot, whose server lingers for a few seconds;
# it is waited out, since a second server cannot start beside it.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# A server that the set-up or an interrupted run left behind would refuse a
# persistent one and keep its old display: it is ended first.
wineserver -k 2>/dev/null || true
# One server for the whole run, so that each test program starts quickly.
# The first program of a session starts Wine's own background processes,
# which keep its output open; a run whose output goes nowhere starts them, so
# that CTest sees the end of each test program's output.
# What the server says as it ends (a dump of the objects it still holds)
# goes to its own log, not into the test command's.
wineserver -p >"$build/wineserver.log" 2>&1
wine "$build/bin/unit_tests.exe" --gtest_list_tests </dev/null >/dev/null 2>&1

cd "$build"
ctest --output-on-failure -R '^package\.'
# The unit tests use a process list of their own making and run a handful
# at a time (a crash once seen with many at once came from a thread still
# starting at exit, which each test program now waits for; the cap stays
# until runs on 2 cores show it can go, and holds below
# CMAKE_BUILD_PARALLEL_LEVEL too); the library tests see Wine's real process
# list, shared by every program of the prefix, so they run one at a time.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
wine_jobs=$(( jobs < 4 ? jobs : 4 ))
# The hand-back sweep runs as its fixed sample here, whole natively.
ctest --output-on-failure -j"$wine_jobs" -R '^unit\.' -E '^unit\.HandBackSweep\.EveryActAtEveryHandBack$'
ctest --output-on-failure -R '^library\.'
# The simulated controller's suite: after the library tests, whose process
# list its server and console would otherwise join.
ctest --output-on-failure -j"$wine_jobs" -R '^simulator\.'
# The bench's sessions last: the plug-in knows its controller by process
# names alone, so nothing else of the prefix may run one meanwhile.
ctest --output-on-failure -R '^e2e_'
echo "test-windows: finished in $(( $(date +%s) - started )) s"
