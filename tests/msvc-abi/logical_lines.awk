# The reader that the source checks share: comments out, continued lines
# joined, so that each logical line reaches the check's
# check_line(text, file, line) once. It follows the preprocessor's branches:
# gnu_branch() is true inside a branch that only a GNU compiler or a build
# for another system than Windows compiles (#if defined(__GNUC__),
# #if !defined(_WIN32) and their #ifdef and #ifndef forms, and the #else of
# #if defined(_WIN32) or #if !defined(__GNUC__)).
function flush() {
  if (logical != "") {
    branch(logical)
    check_line(logical, startfile, start)
  }
  logical = ""
}
function condition_kind(text,    c) {
  c = text
  gsub(/[ \t()]/, "", c)
  if (c == "defined__GNUC__" || c == "!defined_WIN32") return "gnu"
  if (c == "defined_WIN32" || c == "!defined__GNUC__") return "win"
  return ""
}
function branch(text,    directive, rest, kind) {
  if (text !~ /^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif)([ \t(!]|$)/) return
  rest = text
  sub(/^[ \t]*#[ \t]*/, "", rest)
  directive = rest
  sub(/[ \t(!].*$/, "", directive)
  rest = substr(rest, length(directive) + 1)
  if (directive == "ifdef") rest = "defined " rest
  if (directive == "ifndef") rest = "!defined " rest
  if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
    kind = condition_kind(rest)
    depth++
    gnu[depth] = kind == "gnu"
    win[depth] = kind == "win"
  } else if (directive == "elif" && depth) {
    gnu[depth] = condition_kind(rest) == "gnu"
    win[depth] = 0
  } else if (directive == "else" && depth) {
    gnu[depth] = win[depth]
    win[depth] = 0
  } else if (directive == "endif" && depth) {
    depth--
  }
}
function gnu_branch(    d) {
  for (d = 1; d <= depth; d++)
    if (gnu[d]) return 1
  return 0
}
FNR == 1 { flush(); comment = 0; depth = 0 }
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
