#!/usr/bin/env bash
# Fails on what only GNU compilers take: __builtin_* functions,
# __attribute__, __typeof__ and statement expressions ({ ... }), except in a
# branch that only they compile (#if defined(__GNUC__), or #if
# !defined(_WIN32) and the #else of #if defined(_WIN32)). clang-cl takes
# them all, and it defines __clang__, not __GNUC__; the host's cl.exe takes
# none of them.
#   check_gnu_only.sh FILE...
set -euo pipefail
(($#)) || { echo "check_gnu_only: no files" >&2; exit 2; }
here=$(dirname "$0")
awk -f "$here/logical_lines.awk" -f "$here/gnu_only.awk" "$@"
