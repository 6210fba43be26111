#!/usr/bin/env bash
# Fails on an entry point declared without HOST_CALL, the host's calling
# convention spelled out (__cdecl on Windows). Without it the compiler's
# default applies: the same for cl.exe's own default, but /Gz makes it
# __stdcall, which the host does not call.
#   check_entry_conventions.sh plugin/exports.h
set -euo pipefail
(($# == 1)) || { echo "check_entry_conventions: one header" >&2; exit 2; }
if missing=$(grep -n '^[[:space:]]*LIBRARY_EXPORT\b' "$1" | grep -v '\bHOST_CALL\b'); then
  sed "s|^|$1:|; s|$|: an entry point without HOST_CALL|" <<<"$missing" >&2
  exit 1
fi
grep -q '^[[:space:]]*LIBRARY_EXPORT\b' "$1" || { echo "$1: no entry point declared" >&2; exit 1; }
