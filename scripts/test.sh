#!/usr/bin/env bash
# The test command: set-up, build, then every suite. The reliability runs
# (sanitizers, memcheck, fuzzing), the 32-bit Windows build under Wine and
# the MSVC-ABI build come first; the main CTest run, whose summary closes the
# output, comes last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
# Every build of the test command fails on a warning in the plug-in's code,
# as the main job's does (scripts/build.sh), so that both share build/.
export KORVEX_WARNINGS_AS_ERRORS=ON
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is every step's parallelism, the
# builds' and the test runs'; unset, each step keeps its own.
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/test-sanitizers.sh"
"$root/scripts/test-memcheck.sh"
"$root/scripts/test-fuzz.sh"
"$root/scripts/test-windows.sh"
"$root/scripts/test-msvc-abi.sh"
cd "$BUILD_DIR"
ctest --output-on-failure -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
