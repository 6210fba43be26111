#!/usr/bin/env bash
# Fails on a macro that hands its variable arguments on to a call, as in
# `#define A(x, ...) B(x, __VA_ARGS__)`. MSVC's traditional preprocessor, the
# default of the host's compiler, passes them to B as one argument, so the
# expansion differs from every other compiler's; no compiler here reproduces
# that. The check cannot tell a macro from a function, so any call in a
# macro's body that takes them counts; in parentheses of their own,
# B(x, (__VA_ARGS__)), they are one argument everywhere and pass.
#   check_forwarded_varargs.sh FILE...
set -euo pipefail
(($#)) || { echo "check_forwarded_varargs: no files" >&2; exit 2; }
here=$(dirname "$0")
awk -f "$here/logical_lines.awk" -f "$here/forwarded_varargs.awk" "$@"
