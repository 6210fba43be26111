#!/usr/bin/env bash
# The main job: set-up, build, then a console host session with the plug-in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/korvex-console" "$@"
