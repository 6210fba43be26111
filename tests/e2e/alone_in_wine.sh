#!/usr/bin/env bash
# Runs a Win32 program under Wine with a process list of its own. Under Wine
# the process list is that of one wineserver, and a server serves one
# prefix: the program runs in a copy of the prepared prefix that $WINEPREFIX
# names, with a server of its own, both ended and removed with it. The copy
# lies beside the prefix and links its files, but copies its registry, the
# files a server writes. Every argument that is an absolute path reaches the
# program as a Windows path (drive Z: is the root).
set -euo pipefail
(($# >= 1)) || { echo "usage: WINEPREFIX=PREPARED alone_in_wine.sh PROGRAM ARGUMENTS..." >&2; exit 2; }
[[ -f ${WINEPREFIX:-}/system.reg ]] || { echo "alone_in_wine.sh: \$WINEPREFIX names no prepared prefix" >&2; exit 2; }

own=$(mktemp -d "${WINEPREFIX%/}.run.XXXXXX")
cp -al "$WINEPREFIX/." "$own/"
cp --remove-destination "$WINEPREFIX"/*.reg "$own/"
export WINEPREFIX=$own
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$own"' EXIT

words=()
for word; do
  [[ $word == /* ]] && word="Z:${word//\//\\}"
  words+=("$word")
done
status=0
wine "${words[@]}" || status=$?
exit "$status"
