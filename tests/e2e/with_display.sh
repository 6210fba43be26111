#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb whose number the X
# server picks itself (-displayfd), so that sessions running side by side
# never fight over a display number. The server ends with the command.
set -euo pipefail
(($# >= 1)) || { echo "usage: with_display.sh COMMAND..." >&2; exit 2; }

numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$numberfile"' EXIT
for _ in $(seq 200); do
  [[ -s $numberfile ]] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with_display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -s $numberfile ]] || { echo "with_display: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$numberfile")
"$@"
