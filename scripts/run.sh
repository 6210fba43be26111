#!/usr/bin/env bash
# The main job: set-up, build, then the bench demo against the simulated controller.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/stand-ins/host/bench/run-demo.sh" "$@"
