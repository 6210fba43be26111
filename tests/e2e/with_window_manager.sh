#!/usr/bin/env bash
# Runs a command under a window manager on the current display, so that the
# windows and boxes it opens carry their title bars as on a desktop: a bare
# virtual display draws none. Openbox starts the command once it is up and
# ends with it; the command's exit code is this script's.
#   with_window_manager.sh COMMAND...
set -euo pipefail
if [[ ${1:-} == --inside ]]; then
  cd "$2"  # Openbox starts it in the home folder
  shift 2
  status=0
  "$@" || status=$?
  echo "$status" >"$KORVEX_WM_STATUS"
  openbox --exit
  exit 0
fi
(($# >= 1)) || { echo "usage: with_window_manager.sh COMMAND..." >&2; exit 2; }
command -v openbox >/dev/null || { echo "with_window_manager: no openbox (scripts/setup.sh installs it)" >&2; exit 1; }
KORVEX_WM_STATUS=$(mktemp)
export KORVEX_WM_STATUS
trap 'rm -f "$KORVEX_WM_STATUS"' EXIT
openbox --sm-disable --startup "$(printf '%q ' "$0" --inside "$PWD" "$@")" 2>/dev/null
[[ -s $KORVEX_WM_STATUS ]] || { echo "with_window_manager: openbox ended before the command did" >&2; exit 1; }
exit "$(cat "$KORVEX_WM_STATUS")"
