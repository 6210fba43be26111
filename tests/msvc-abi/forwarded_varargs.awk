# A #define whose body hands __VA_ARGS__ to a call (check_forwarded_varargs.sh).
function check_line(text, file, line,    name, body, i, c, depth, word, called, found) {
  if (text !~ /^[ \t]*#[ \t]*define[ \t]/) return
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
    printf "%s:%d: %s forwards __VA_ARGS__ to a call\n", file, line, name > "/dev/stderr"
    failed = 1
  }
}
