#!/usr/bin/env bash
# The main job's demo (run-demo.sh) played as a user plays it again and
# again in one output folder: a second run passes as the first did, a run
# that fails says so and leaves no picture of an earlier run, and nothing of
# the folder but the demo's own outputs is touched.
#   demo_again.sh RUN_DEMO BUILD_DIR
set -euo pipefail
(($# == 2)) || { echo "usage: demo_again.sh RUN_DEMO BUILD_DIR" >&2; exit 2; }
run_demo=$1
export BUILD_DIR=$2
export DEMO_OUT
DEMO_OUT=$(mktemp -d "${TMPDIR:-/tmp}/korvex-demo.XXXXXX")
fail() {
  echo "demo_again: $*" >&2
  exit 1
}
# Something of the user's own in the folder the demo is pointed at.
echo "keep me" >"$DEMO_OUT/notes.txt"
mkdir "$DEMO_OUT/jobs"
echo "G0 X0" >"$DEMO_OUT/jobs/mine.nc"

for run in first second; do
  echo "== the $run run"
  "$run_demo" >"$DEMO_OUT/$run.txt" 2>&1 || { cat "$DEMO_OUT/$run.txt"; fail "the $run run failed"; }
  tail -n 1 "$DEMO_OUT/$run.txt"
done
shots=("$DEMO_OUT"/*.png)
((${#shots[@]} >= 5)) || fail "the runs left ${#shots[@]} screenshots"

# A run that cannot link: the plug-in is handed a folder without the
# controller's library, and the session's first check fails before any
# screenshot.
echo "== a run that fails"
if "$run_demo" --api-dir "$DEMO_OUT/nowhere" >"$DEMO_OUT/failed.txt" 2>&1; then
  fail "a run that cannot link passed"
fi
grep -q "demo: FAILED" "$DEMO_OUT/failed.txt" || { cat "$DEMO_OUT/failed.txt"; fail "the failed run did not say so"; }
grep "demo: FAILED" "$DEMO_OUT/failed.txt"
left=$(find "$DEMO_OUT" -maxdepth 1 -name '*.png')
[[ -z $left ]] || fail "a failed run left earlier pictures: $left"
[[ $(cat "$DEMO_OUT/notes.txt") == "keep me" && -f $DEMO_OUT/jobs/mine.nc ]] || fail "the user's files were touched"
rm -rf "$DEMO_OUT"
