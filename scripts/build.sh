#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $BUILD_DIR). A warning in
# the plug-in's own code fails the build (KORVEX_WARNINGS_AS_ERRORS, ON unless
# the environment says otherwise), in the main job as in the test command, so
# that both share one build without recompiling each other's work.
# $BUILD_TARGET builds that target only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DKORVEX_WARNINGS_AS_ERRORS=${KORVEX_WARNINGS_AS_ERRORS:-ON} "$@" >/dev/null
cmake --build "$build" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
