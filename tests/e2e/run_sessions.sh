#!/usr/bin/env bash
# Plays bench sessions against a simulated controller of their own, in a
# fresh folder, one bench run per session file (so later runs find the
# settings earlier ones left), then checks the screenshots they took. A
# session's lines "# bench: OPTION..." go on the bench's command line.
#   run_sessions.sh [OPTION...] BENCH SIMCTL SESSION... [-- CHECK...]
# Options, for a bench that runs through another program (Wine):
#   --launcher PROGRAM  runs the bench and the control program
#   --paths PROGRAM     turns a path of this machine into one they read
#                       ("winepath -w"); every path they are given goes
#                       through it
#   --plugin FILE       the plug-in the bench loads, where it has none built in
#   --windowed          the bench has no output of its own: its panel log is
#                       printed after each run instead
#   --checker PROGRAM   reads the screenshots for the checks
# A CHECK is "nonblank FILE", "colour FILE R G B" or "colour-in FILE R G B
# LEFT TOP WIDTH HEIGHT", the colour looked for in that rectangle only (FILE
# in the session folder). Without an X display the sessions are skipped
# (exit 77). The controller is stopped whatever happens.
set -euo pipefail
usage() { echo "usage: run_sessions.sh [OPTION...] BENCH SIMCTL SESSION... [-- CHECK...]" >&2; exit 2; }
launcher=() paths=() plugin=() windowed=false checker=
while (($#)) && [[ $1 == --* && $1 != -- ]]; do
  (($# >= 2)) || [[ $1 == --windowed ]] || usage
  case $1 in
    --launcher) read -ra launcher <<<"$2"; shift 2 ;;
    --paths) read -ra paths <<<"$2"; shift 2 ;;
    --plugin) plugin=("$2"); shift 2 ;;
    --windowed) windowed=true; shift ;;
    --checker) checker=$2; shift 2 ;;
    *) usage ;;
  esac
done
(($# >= 3)) || usage
bench=$1 simctl=$2
shift 2
sessions=()
while (($#)) && [[ $1 != -- ]]; do
  sessions+=("$1")
  shift
done
(($#)) && shift
# 77: CTest reports the test as skipped, never as passed.
[[ -n ${DISPLAY:-} ]] || { echo "SKIPPED: no X display for the bench"; exit 77; }

# A path as the bench and the control program read it.
translated() {
  if ((${#paths[@]})); then
    "${paths[@]}" "$1" 2>/dev/null
  else
    printf '%s\n' "$1"
  fi
}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-e2e.XXXXXX")
instance=$(translated "$work/controller")
cleanup() {
  "${launcher[@]}" "$simctl" stop "$instance" </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT
cd "$work"
plugin_option=()
((${#plugin[@]})) && plugin_option=(--plugin "$(translated "${plugin[0]}")")
run=0
for session in "${sessions[@]}"; do
  run=$((run + 1))
  echo "== session $run: $(basename "$session") (in $work)"
  log=$work/panel-$run.log
  read -ra own <<<"$(sed -n 's/^# bench: //p' "$session")"
  bench_run=("${launcher[@]}" "$bench" "${plugin_option[@]}" --simctl "$(translated "$simctl")"
    --instance "$instance" --settings "$(translated "$work/settings")" --jobs "$(translated "$work/jobs")"
    --log "$(translated "$log")" --script "$(translated "$session")" --start-controller "${own[@]}")
  status=0
  if $windowed; then
    timeout 150 "${bench_run[@]}" </dev/null >/dev/null 2>&1 || status=$?
    cat "$log" 2>/dev/null || true
  else
    timeout 150 "${bench_run[@]}" || status=$?
  fi
  if ((status != 0)); then
    echo "run_sessions: $(basename "$session") ended with $status" >&2
    exit 1
  fi
done
while (($#)); do
  [[ -n $checker ]] || { echo "run_sessions: checks need --checker" >&2; exit 2; }
  case $1 in
    nonblank) "$checker" nonblank "$work/$2"; shift 2 ;;
    colour) "$checker" colour "$work/$2" "$3" "$4" "$5"; shift 5 ;;
    colour-in) "$checker" colour "$work/$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9"; shift 9 ;;
    *) echo "run_sessions: unknown check $1" >&2; exit 2 ;;
  esac
done
rm -rf "$work"
trap - EXIT
