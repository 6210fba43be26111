#!/usr/bin/env bash
# Plays bench sessions of the 32-bit Windows build under Wine against a
# simulated controller of their own, in a fresh folder, one bench run per
# session file (so later runs find the settings earlier ones left).
#   run_sessions_wine.sh BIN_DIR SIM_DIR SESSION...
# BIN_DIR holds korvex-bench.exe and korvex.dll, SIM_DIR simctl.exe. Wine,
# its prefix and the display come from the environment (scripts/test-windows.sh).
# Every path reaches the Win32 programs as a Windows path; BENCH_OPTIONS,
# such as "--lang de", go to every bench run. The controller is stopped
# whatever happens.
set -euo pipefail
(($# >= 3)) || { echo "usage: run_sessions_wine.sh BIN_DIR SIM_DIR SESSION..." >&2; exit 2; }
bin=$1 sim=$2
shift 2
# 77: CTest reports the test as skipped, never as passed.
[[ -n ${DISPLAY:-} ]] || { echo "SKIPPED: no X display for the Windows bench"; exit 77; }

windows() { winepath -w "$1" 2>/dev/null; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-e2e-wine.XXXXXX")
simctl=$(windows "$sim/simctl.exe")
instance=$(windows "$work/controller")
cleanup() {
  wine "$sim/simctl.exe" stop "$instance" </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT
cd "$work"
run=0
for session in "$@"; do
  run=$((run + 1))
  echo "== session $run: $(basename "$session") (in $work)"
  status=0
  timeout 150 wine "$bin/korvex-bench.exe" --plugin "$(windows "$bin/korvex.dll")" --simctl "$simctl" \
    --instance "$instance" --settings "$(windows "$work/settings")" --jobs "$(windows "$work/jobs")" \
    --log "$(windows "$work/panel-$run.log")" --script "$(windows "$session")" --start-controller ${BENCH_OPTIONS:-} \
    </dev/null >/dev/null 2>&1 || status=$?
  # The bench is a windowed program: its panel log is the session's output.
  cat "$work/panel-$run.log" 2>/dev/null || true
  if ((status != 0)); then
    echo "run_sessions_wine: $(basename "$session") ended with $status" >&2
    exit 1
  fi
done
rm -rf "$work"
trap - EXIT
