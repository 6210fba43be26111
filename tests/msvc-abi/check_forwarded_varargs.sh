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
awk '
  # Comments out, continued lines joined: one #define per logical line.
  function flush() {
    if (logical ~ /^[ \t]*#[ \t]*define[ \t]/) check(logical, start)
    logical = ""
  }
  function check(text, line,    name, body, i, c, depth, word, called, found) {
    sub(/^[ \t]*#[ \t]*define[ \t]+/, "", text)
    match(text, /^[A-Za-z_][A-Za-z0-9_]*(\([^)]*\))?/)
    name = substr(text, 1, RLENGTH)
    body = substr(text, RLENGTH + 1)
    depth = 0
    word = 0
    for (i = 1; i <= length(body); i++) {
      c = substr(body, i, 1)
      if (c == "(") {
        called[++depth] = word
      } else if (c == ")") {
        if (depth) depth--
      } else if (substr(body, i, 11) == "__VA_ARGS__") {
        if (depth && called[depth]) found = 1
        i += 10
        word = 1
        continue
      }
      if (c ~ /[A-Za-z0-9_]/) word = 1
      else if (c !~ /[ \t]/) word = 0
    }
    if (found) {
      printf "%s:%d: %s forwards __VA_ARGS__ to a call\n", startfile, line, name
      failed = 1
    }
  }
  FNR == 1 { flush(); comment = 0 }
  {
    text = $0
    out = ""
    while (text != "") {
      if (comment) {
        if ((p = index(text, "*/")) == 0) { text = ""; break }
        text = substr(text, p + 2)
        comment = 0
      } else if (match(text, /\/\*|\/\//)) {
        out = out substr(text, 1, RSTART - 1)
        if (substr(text, RSTART, 2) == "//") { text = ""; break }
        text = substr(text, RSTART + 2)
        comment = 1
        out = out " "
      } else {
        out = out text
        text = ""
      }
    }
    if (logical == "") { start = FNR; startfile = FILENAME }
    if (out ~ /\\[ \t]*$/) {
      sub(/\\[ \t]*$/, " ", out)
      logical = logical out
      next
    }
    logical = logical out
    flush()
  }
  END { flush(); exit failed }
' "$@"
