# GNU's builtins, attributes, __typeof__ and statement expressions outside a
# GNU branch (check_gnu_only.sh). clang-cl takes them all; cl.exe none.
function report(file, line, what) {
  printf "%s:%d: %s is GNU-only, outside a GNU branch\n", file, line, what > "/dev/stderr"
  failed = 1
}
function check_line(text, file, line,    rest, before) {
  if (gnu_branch()) return
  # Text in quotes names nothing.
  gsub(/"([^"\\]|\\.)*"/, "\"\"", text)
  gsub(/'([^'\\]|\\.)*'/, "' '", text)
  # A macro's name and parameters are not its body.
  sub(/^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*(\([^)]*\))?/, "", text)
  if (match(text, /__builtin_[A-Za-z0-9_]*/)) report(file, line, substr(text, RSTART, RLENGTH))
  if (match(text, /__attribute(__)?([^A-Za-z0-9_]|$)/)) report(file, line, "__attribute__")
  if (match(text, /__typeof(__)?([^A-Za-z0-9_]|$)/)) report(file, line, "__typeof__")
  # A statement expression: "({" where no name, call or type comes before
  # the parenthesis, as it does in f({1, 2}).
  rest = text
  while (match(rest, /\([ \t]*\{/)) {
    before = substr(rest, 1, RSTART - 1)
    sub(/[ \t]+$/, "", before)
    if (before == "" || before !~ /[A-Za-z0-9_)>\]]$/ || before ~ /(^|[^A-Za-z0-9_])return$/) {
      report(file, line, "a statement expression")
      break
    }
    rest = substr(rest, RSTART + 1)
  }
}
