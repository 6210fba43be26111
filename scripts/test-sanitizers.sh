#!/usr/bin/env bash
# The unit and library suites again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
BUILD_DIR=$build "$root/scripts/build.sh" -DKORVEX_SANITIZE=ON
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/memcheck/lsan.supp}
cd "$build"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
ctest --output-on-failure -j"$jobs" -R '^(unit|library)\.' -E '^(library\.PositionMarker|unit\.SafetyPathView)\.'
# The marker's and the safety move path's tests load Mesa's driver, which
# keeps allocations of its own past its unloading, where no suppression can
# name it; they run with every check but the leak check.
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" -R '^(library\.PositionMarker|unit\.SafetyPathView)\.'
