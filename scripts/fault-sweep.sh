#!/usr/bin/env bash
# The fault sweep: one user's session through the built plug-in against the
# simulated controller (bin/fault_session), first without a fault to count
# its C calls and its P polls, then once for every k in 1..C with the
# controller dying at call k, once for every 10th k with call k answered 2 s
# late, once for every 10th poll with both processes restarted after it,
# once each with every call answered 20, 100 and 400 ms late, once each with
# the server hanging 10 s before the first link and while linked, and a
# short session of a jog held while every call turns 20, 100 and 400 ms
# slow. Each run
# has a folder, a port and a process list of its own, so the runs go side by
# side. Prints the table of each sweep and every run that broke an invariant;
# exits 1 when one did.
#   scripts/fault-sweep.sh [--sample | --win32 | --win32-wide K] [--jobs N]
# --sample runs the test command's fixed share instead: deaths at the first
# and last k, at every k of the tool push and of the safety move and at an
# even spread of the rest, stalls at every 10th k of the jogs, and the
# restarts, and the held jog turning 100 ms slow; no slow calls and no
# hangs. The build comes from $BUILD_DIR, else build/.
# --win32 runs the Win32 session (from $WIN32_BUILD_DIR, else build-win32/)
# under Wine against the Win32 simulator, each run in a Wine prefix of its
# own: deaths at the first and last k and at 20 k spread over the session,
# stalls at the middle k of the job post and of the safety move and at the
# 40th k of the jogs, and one restart, after the middle poll.
# --win32-wide K runs the Win32 session's wider set instead: every 10th k
# answered 2 s late, once each, then call K answered 2 s late 10 times (a
# late answer's effects may depend on timing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sample=0
win32=0
wide=0
jobs=$(($(nproc) * 3))
((jobs > 8)) && jobs=8
spread=24
while (($#)); do
  case $1 in
    --sample) sample=1; shift ;;
    --win32) win32=1; shift ;;
    --win32-wide) win32=1; wide=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: fault-sweep.sh [--sample | --win32 | --win32-wide K] [--jobs N]" >&2; exit 2 ;;
  esac
done
# Without a process list of its own a run would see its neighbours'
# controllers: then they take turns. Under Wine a run's list is that of its
# prefix's server.
runner=$root/tests/e2e/alone.sh
exe=
if ((win32)); then
  build=${WIN32_BUILD_DIR:-$root/build-win32}
  runner=$root/tests/e2e/alone_in_wine.sh
  exe=.exe
  sample=1
  spread=20
elif "$runner" true 2>&1 | grep -q sharing; then
  jobs=1
fi
session=$build/bin/fault_session$exe
simctl=$build/controller-sim/simctl$exe
[[ -x $session && -x $simctl ]] || { echo "fault-sweep: build first ($session, $simctl)" >&2; exit 2; }

# The plug-in's safety move asks in a message box: the runs share one X
# display of their own.
if [[ -z ${KORVEX_SWEEP_ON_DISPLAY:-} ]]; then
  KORVEX_SWEEP_ON_DISPLAY=1 exec "$root/tests/e2e/with_display.sh" "$0" $( ((sample)) && echo --sample) \
    $( ((wide)) && echo --win32-wide "$wide" || { ((win32)) && echo --win32; }) --jobs "$jobs"
fi

# Each Win32 run starts from a copy of one prefix kept in the build: quiet,
# without the .NET and browser add-ons that a first start would offer to
# download. wineboot makes it once and brings it up to date before the runs,
# since a copy that Wine updated itself would write into the shared files.
if ((win32)); then
  export WINEPREFIX=$build/wineprefix-sweep WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
export session simctl work root runner

# One run: "KIND K status S" and the session's own line. A session with
# every call late takes minutes.
one() {
  local kind=$1 k=$2 dir=$work/$1-$2 status=0 fault=() limit=120
  mkdir -p "$dir"
  case $kind in
    die) fault=(--die-at "$k") ;;
    stall) fault=(--stall-at "$k" 2000) ;;
    repeat) fault=(--stall-at "${k%%r*}" 2000) ;;
    restart) fault=(--restart-after-poll "$k") ;;
    slow) fault=(--slow-calls "$k"); limit=1800 ;;
    held) fault=(--held-jog-slow "$k"); limit=300 ;;
    hang-before) fault=(--hang-before-link "$k"); limit=240 ;;
    hang-while) fault=(--hang-while-linked "$k"); limit=240 ;;
  esac
  timeout "$limit" "$runner" "$session" --simctl "$simctl" --work "$dir" "${fault[@]}" \
    >"$dir/out" 2>"$dir/err" || status=$?
  echo "$kind $k status $status $(grep -m1 '^run ' "$dir/out" || true)"
  ((status == 0)) && rm -rf "$dir"
  return 0
}
export -f one

# The value after NAME in a session line.
field() { awk -v name="$1" '{ for (i = 1; i < NF; ++i) if ($i == name) { print $(i + 1); exit } }'; }

started=$(date +%s)
clean=$(one clean 0)
if [[ $clean != *"status 0 "* ]]; then
  echo "fault-sweep: the session fails without a fault:" >&2
  echo "$clean" >&2
  cat "$work"/clean-0/err >&2 || true
  exit 1
fi
calls=$(field calls <<<"$clean")
polls=$(field polls <<<"$clean")
read -r postFrom postTo < <(awk '{ for (i = 1; i < NF; ++i) if ($i == "post") { print $(i + 1), $(i + 2); exit } }' <<<"$clean")
read -r jogFrom jogTo < <(awk '{ for (i = 1; i < NF; ++i) if ($i == "jog") { print $(i + 1), $(i + 2); exit } }' <<<"$clean")
read -r resumeFrom resumeTo < <(awk '{ for (i = 1; i < NF; ++i) if ($i == "resume") { print $(i + 1), $(i + 2); exit } }' <<<"$clean")
echo "session without a fault$( ((win32)) && echo " (Win32, under Wine)"): C = $calls calls, P = $polls polls; job post and tool push $((postFrom + 1))-$postTo;" \
  "jogs $((jogFrom + 1))-$jogTo; safety move $((resumeFrom + 1))-$resumeTo;" \
  "UI blocked, worst 10 s: $(field blocked_pct <<<"$clean") %; linked poll $(field poll_ms <<<"$clean") ms"
restarts=$(seq 10 10 "$polls")
restartsTitle="both processes restarted after poll n, every 10th n"
repeats=""

if ((sample)); then
  deaths=$( {
    echo 1
    echo "$calls"
    if ((!win32)); then
      seq $((postFrom + 1)) "$postTo"
      seq $((resumeFrom + 1)) "$resumeTo"
    fi
    for ((i = 1; i <= spread; ++i)); do echo $((1 + i * (calls - 1) / (spread + 1))); done
  } | sort -n | uniq)
  if ((wide)); then
    deaths=""
    restarts=""
    stalls=$(seq 10 10 "$calls")
    stallsTitle="call k answered 2000 ms late, every 10th k"
    repeats=$(for run in $(seq 1 10); do echo "${wide}r$run"; done)
  elif ((win32)); then
    # The jogs' 40th call lies in the poll while the tracking jog is held,
    # where a late answer once left the axis jogging.
    stalls=$(printf '%s\n' $(((postFrom + 1 + postTo) / 2)) $((jogFrom + 40)) $(((resumeFrom + 1 + resumeTo) / 2)))
    stallsTitle="call k answered 2000 ms late, the middle k of the job post and of the safety move, and the 40th of the jogs"
    restarts=$((polls / 2))
    restartsTitle="both processes restarted after poll n, the middle n"
  else
    stalls=$(seq $(((jogFrom + 10) / 10 * 10)) 10 "$jogTo")
    stallsTitle="call k answered 2000 ms late, every 10th k of the jogs"
  fi
  slows=""
  hangs=""
  helds="100"
  ((win32)) && helds=""
else
  deaths=$(seq 1 "$calls")
  stalls=$(seq 10 10 "$calls")
  stallsTitle="call k answered 2000 ms late, every 10th k"
  slows="20 100 400"
  hangs=10000
  helds="20 100 400"
fi

# Prints the table of one sweep from its run lines; false when a run failed.
# The last column is the relink's polls, or with MORE "poll" the linked
# poll's median and longest and the time a link took to open; with MORE
# "held" the table has the figures of a held jog turning slow.
table() {
  local title=$1 results=$2 more=${3:-relink}
  echo
  echo "$title"
  awk -v calls="$calls" -v more="$more" '
    function value(name,   i) { for (i = 1; i < NF; ++i) if ($i == name) return $(i + 1); return "" }
    # The largest value of NAME over the runs, kept in most[NAME]; returns this run'"'"'s.
    function keepMost(name,   v) { v = value(name) + 0; if (v > most[name]) most[name] = v; return v }
    {
      ++runs
      status = $4
      if (status == 0) ++survived
      else if (status >= 128 || value("run") == "") ++crashes
      if (value("ghost") == 1 || value("ghost_relink") == 1) ++ghosts
      lost += value("lost")
      # A Win32 session ends its line in CR LF: the last field counts as a number.
      if (value("stopped_again") + 0 > 0) ++stoppedAgain
      keepMost("slowest_ms")
      keepMost("blocked_pct")
      keepMost("hang_blocked_pct")
      keepMost("poll_ms")
      keepMost("longest_poll_ms")
      keepMost("release_stop_ms")
      keepMost("quiet_blocked_pct")
      keepMost("refresh_ms")
      keepMost("link_open_ms")
      keepMost("turn_poll_ms")
      keepMost("position_age_ms")
      if (value("died") == 1 || value("restarted") == 1) {
        polls = value("relink_polls") + 0
        if (polls < 0 || (relink >= 0 && polls > relink)) relink = polls
        ++died
      }
    }
    END {
      stood = sprintf("%d ms", most["release_stop_ms"])
      if (more == "held") {
        print "| runs survived | crashes | ghost jogs | commands lost silently | the poll the calls turned slow in | longest poll after it | release to stop | the position shown after the stop | UI blocked, worst 10 s without a command or a link opening | every value refreshed once | link opened in |"
        print "|---|---|---|---|---|---|---|---|---|---|---|"
        printf "| %d of %d | %d | %d | %d | %d ms | %d ms | %s | %d ms | %d %% | %.1f s | %d ms |\n", survived, runs, crashes, ghosts, \
          lost, most["turn_poll_ms"], most["longest_poll_ms"], stood, most["position_age_ms"], most["quiet_blocked_pct"], \
          most["refresh_ms"] / 1000, most["link_open_ms"]
      } else {
        last = more == "poll" ? "linked poll, median | longest poll | link opened in" : "relink polls, at most"
        print "| C | runs survived | crashes | ghost jogs | commands lost silently | release to stop | slowest host call | UI blocked, worst 10 s | " last " |"
        print "|---|---|---|---|---|---|---|---|" (more == "poll" ? "---|---|---|" : "---|")
        if (more == "poll") cell = sprintf("%d ms | %d ms | %d ms", most["poll_ms"], most["longest_poll_ms"], most["link_open_ms"])
        else if (!died) cell = "(no restart)"
        else cell = relink < 0 ? "never" : relink
        printf "| %d | %d of %d | %d | %d | %d | %s | %d ms | %d %% | %s |\n", calls, survived, runs, crashes, ghosts, lost, \
          stood, most["slowest_ms"], most["blocked_pct"], cell
      }
      if (most["hang_blocked_pct"] > 0) printf "UI blocked during the hang itself: %d %% at most\n", most["hang_blocked_pct"]
      if (stoppedAgain > 0) printf "runs in which the plug-in stopped the machine again after a late command: %d\n", stoppedAgain
    }' "$results"
  if awk '$4 != 0 { found = 1 } END { exit !found }' "$results"; then
    echo
    echo "runs that broke an invariant (their folders stay in $work):"
    awk '$4 != 0' "$results"
    return 1
  fi
  return 0
}

# Every run in one queue, the longest first so that they do not trail at
# the end: slow calls, hangs, then the rest.
{
  for ms in $slows; do echo "slow $ms"; done
  for ms in $helds; do echo "held $ms"; done
  for ms in $hangs; do echo "hang-before $ms"; echo "hang-while $ms"; done
  for k in $restarts; do echo "restart $k"; done
  for k in $deaths; do echo "die $k"; done
  for k in $stalls; do echo "stall $k"; done
  for k in $repeats; do echo "repeat $k"; done
} | xargs -P "$jobs" -L 1 bash -c 'one "$0" "$1"' >"$work/runs"

held=0
# The runs of one KIND (and argument) from the queue's results.
of() {
  local kind=$1 k=${2:-}
  awk -v kind="$kind" -v k="$k" '$1 == kind && (k == "" || $2 == k)' "$work/runs" >"$work/$kind$k"
  echo "$work/$kind$k"
}
if [[ -n $deaths ]]; then
  table "controller dies at call k, for $( ((sample)) && echo "a sample of $(wc -l <"$(of die)") k" || echo "every k") ($(date -u +%F)):" \
    "$(of die)" || held=1
fi
table "$stallsTitle:" "$(of stall)" || held=1
[[ -n $restarts ]] && { table "$restartsTitle:" "$(of restart)" || held=1; }
[[ -n $repeats ]] && { table "call $wide answered 2000 ms late, 10 runs:" "$(of repeat)" || held=1; }
for ms in $slows; do
  table "every call answered $ms ms late:" "$(of slow "$ms")" poll || held=1
done
for ms in $helds; do
  table "a jog held while every call turns $ms ms slow:" "$(of held "$ms")" held || held=1
done
for ms in $hangs; do
  table "server hangs $ms ms before the first link:" "$(of hang-before "$ms")" || held=1
  table "server hangs $ms ms while linked:" "$(of hang-while "$ms")" || held=1
done
echo
echo "fault-sweep: $(($(date +%s) - started)) s"
if ((held)); then
  trap - EXIT
  exit 1
fi
