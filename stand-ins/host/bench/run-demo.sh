#!/usr/bin/env bash
# The bench's demonstration: starts a simulated controller, plays
# demo.session in the bench (on a virtual display when there is none) and
# leaves the panel log and the screenshots in $DEMO_OUT (./demo-output).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(mkdir -p "${DEMO_OUT:-demo-output}" && cd "${DEMO_OUT:-demo-output}" && pwd)
display=()
[[ -n ${DISPLAY:-} ]] || display=("$root/tests/e2e/with_display.sh")
cd "$out"
status=0
"${display[@]}" "$build/bin/korvex-bench" --simctl "$build/controller-sim/simctl" \
  --instance "$out/controller" --settings "$out/settings" --jobs "$out/jobs" \
  --log "$out/panel.log" --script "$root/stand-ins/host/bench/demo.session" --start-controller "$@" || status=$?
echo "demo: panel log $out/panel.log, screenshots $out/*.png"
exit "$status"
