#!/usr/bin/env bash
# The bench's demonstration: starts a simulated controller, plays
# demo.session in the bench (when there is no display, on a virtual one under
# a window manager, so that the screenshots show the boxes' titles) and
# leaves the panel log and the screenshots in $DEMO_OUT (./demo-output).
# Each run starts afresh: it first removes what an earlier run wrote there
# (its panel log, settings, posted job and screenshots) and nothing else, so
# that the settings are the demo's own and every picture left is this run's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_DIR:-$root/build}
session=$root/stand-ins/host/bench/demo.session
out=$(mkdir -p "${DEMO_OUT:-demo-output}" && cd "${DEMO_OUT:-demo-output}" && pwd)
display=()
[[ -n ${DISPLAY:-} ]] || display=("$root/tests/e2e/with_display.sh" "$root/tests/e2e/with_window_manager.sh")
cd "$out"
# The screenshots are the files that the session's "screenshot" and
# "answer ... shot" steps name.
mapfile -t shots < <(sed -nE 's/^[[:space:]]*(screenshot[[:space:]]+[a-z]+|answer[[:space:]].*[[:space:]]shot)[[:space:]]+([^[:space:]#]+).*/\2/p' "$session")
rm -f panel.log settings settings.new jobs/bench-job.nc "${shots[@]}"
status=0
# The plug-in knows its controller by process names alone: in a process list
# of its own, no controller running elsewhere on this machine (a test run's)
# keeps the link up once the demo has stopped its own.
"$root/tests/e2e/alone.sh" "${display[@]}" "$build/bin/korvex-bench" --simctl "$build/controller-sim/simctl" \
  --instance "$out/controller" --settings "$out/settings" --jobs "$out/jobs" \
  --log "$out/panel.log" --script "$session" --start-controller "$@" || status=$?
taken=()
for shot in "${shots[@]}"; do
  [[ -f $shot ]] && taken+=("$out/$shot")
done
if ((status == 0)); then
  echo "demo: passed; panel log $out/panel.log, screenshots ${taken[*]}"
else
  echo "demo: FAILED (exit $status): $(grep -m1 'SCRIPT FAILED' panel.log 2>/dev/null || echo "the bench ended before its script did")" >&2
  echo "demo: panel log $out/panel.log; screenshots of this run before it failed: ${taken[*]:-none}" >&2
fi
exit "$status"
