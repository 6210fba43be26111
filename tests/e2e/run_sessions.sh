#!/usr/bin/env bash
# Plays bench sessions against a simulated controller of their own, in a
# fresh folder, one bench run per session file (so later runs find the
# settings earlier ones left), then checks the screenshots they took.
#   run_sessions.sh BENCH SIMCTL CHECKER SESSION... [-- CHECK...]
# A CHECK is "nonblank FILE" or "colour FILE R G B" (FILE in the session
# folder). BENCH_OPTIONS, such as "--lang de", go to every bench run. The
# controller is stopped whatever happens.
set -euo pipefail
bench=$1 simctl=$2 checker=$3
shift 3
sessions=()
while (($#)) && [[ $1 != -- ]]; do
  sessions+=("$1")
  shift
done
(($#)) && shift
work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-e2e.XXXXXX")
instance=$work/controller
cleanup() {
  "$simctl" stop "$instance" >/dev/null 2>&1 || true
}
trap cleanup EXIT
cd "$work"
run=0
for session in "${sessions[@]}"; do
  run=$((run + 1))
  echo "== session $run: $(basename "$session") (in $work)"
  status=0
  timeout 150 "$bench" --simctl "$simctl" --instance "$instance" --settings "$work/settings" \
    --jobs "$work/jobs" --log "$work/panel-$run.log" --script "$session" --start-controller ${BENCH_OPTIONS:-} || status=$?
  if ((status != 0)); then
    echo "run_sessions: $(basename "$session") ended with $status" >&2
    exit 1
  fi
done
while (($#)); do
  case $1 in
    nonblank) "$checker" nonblank "$work/$2"; shift 2 ;;
    colour) "$checker" colour "$work/$2" "$3" "$4" "$5"; shift 5 ;;
    *) echo "run_sessions: unknown check $1" >&2; exit 2 ;;
  esac
done
rm -rf "$work"
trap - EXIT
