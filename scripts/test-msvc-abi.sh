#!/usr/bin/env bash
# The integrator's MSVC build, as far as this machine can check it: no
# Microsoft compiler, C run-time, C++ library or SDK is here, but clang-cl
# compiles for the MSVC ABI with mingw-w64's headers standing in for the
# SDK's (tests/msvc-abi/). First the source checks for what cl.exe reads
# otherwise than clang-cl, over every file of the product's folders: no
# macro forwards __VA_ARGS__, nothing GNU-only outside a GNU branch, every
# entry point declared with HOST_CALL. Then it configures the tree through
# CMake's MSVC branch into build-msvc-abi/ (or $MSVC_ABI_BUILD_DIR),
# compiles every source of the plug-in with /W4 /WX, -pedantic-errors and
# the clang warnings nearest to what /W4 adds (the tool chain file), links
# korvex.dll with the C run-time, the C++ library, wxWidgets and the host's
# core library left unresolved, and checks that it exports exactly the eight
# entry points by their plain names and that the plug-in's folder holds its
# PDB file. CMake's own FindwxWidgets is run against a made-up MSVC tree of
# wxWidgets. Last, a table of breakages, each made in a scratch copy of one
# product source, must each be rejected by its own check.
# Every failure ends with one line "test-msvc-abi: ..." on stderr.
# $CMAKE_BUILD_PARALLEL_LEVEL sets the compile's parallelism.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MSVC_ABI_BUILD_DIR:-$root/build-msvc-abi}
started=$(date +%s)
fail() { echo "test-msvc-abi: $*" >&2; exit 1; }
trap 'echo "test-msvc-abi: stopped by a failed step (line $LINENO: $BASH_COMMAND)" >&2' ERR
checks=$root/tests/msvc-abi

"$root/scripts/setup.sh" || fail "installing the packages failed"
# wxWidgets' headers come from the MSW build's install in the cache.
wx_config=$("$root/scripts/setup-windows.sh") || fail "setting up wxWidgets for MSW failed"
wx_prefix=$(dirname "$(dirname "$wx_config")")

# The source checks, over every file of the product's folders in TREE,
# whatever its name ends with: an included .inl is read as a header is.
mapfile -t product_folders <"$root/cmake/product_folders.txt"
source_checks() {
  local tree=$1 files
  mapfile -t files < <(cd "$tree" && find "${product_folders[@]}" -type f | LC_ALL=C sort)
  (cd "$tree" && "$checks/check_forwarded_varargs.sh" "${files[@]}") \
    || fail "source check: a macro forwards __VA_ARGS__, which cl.exe's preprocessor passes on as one argument"
  (cd "$tree" && "$checks/check_gnu_only.sh" "${files[@]}") \
    || fail "source check: a GNU-only builtin, attribute or expression outside a GNU branch"
  (cd "$tree" && "$checks/check_entry_conventions.sh" plugin/exports.h) \
    || fail "source check: an entry point in plugin/exports.h without HOST_CALL"
}
echo "test-msvc-abi: source checks: forwarded __VA_ARGS__, GNU-only constructs, entry points' convention"
source_checks "$root"

# The host's core library and OpenGL are taken from an empty library, so
# that what the plug-in uses of them stays unresolved as the rest does.
mkdir -p "$build"
printf '!<arch>\n' >"$build/unresolved.lib"
# Configured afresh: the tool chain's flags reach only a new cache.
cmake --fresh -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$checks/toolchain-clang-cl.cmake" \
  -DwxWidgets_ROOT_DIR="$wx_prefix" -DwxWidgets_LIB_DIR="$wx_prefix/lib" \
  -DKORVEX_HOSTCORE_INCLUDE_DIR="$root/stand-ins/host/core/include" \
  -DKORVEX_HOSTCORE_LIBRARY="$build/unresolved.lib" -DOPENGL_gl_LIBRARY="$build/unresolved.lib" \
  -DKORVEX_WARNINGS_AS_ERRORS=ON >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log" >&2; fail "configure: the MSVC branch did not configure"; }

# A failed link lists every symbol it leaves unresolved; those lines are
# left out of what is shown.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
if ! cmake --build "$build" --target korvex -j"$jobs" >"$build/build.log" 2>&1; then
  grep -v -e 'warning: undefined symbol' -e '^>>> referenced by' "$build/build.log" >&2
  fail "compile: the MSVC-ABI build failed (/W4 /WX, -pedantic-errors and the warnings of tests/msvc-abi/toolchain-clang-cl.cmake)"
fi
objects=("$build"/CMakeFiles/korvex_core.dir/*/*.obj "$build"/CMakeFiles/korvex.dir/*/*.obj)
echo "test-msvc-abi: ${#objects[@]} sources compiled, korvex.dll linked"

echo "test-msvc-abi: export table of korvex.dll"
exports=$(i686-w64-mingw32-objdump -p "$build/bin/korvex.dll" \
  | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')
echo "$exports"
expected=$(printf '%s\n' ktInit ktOnCommand ktQuit DllInit DllOnNotify DllOnDrawDisplay DllOnPostBegin DllOnPostEnd)
diff <(LC_ALL=C sort <<<"$expected") <(LC_ALL=C sort <<<"$exports") >&2 \
  || fail "export table: korvex.dll exports other names than the eight entry points (<: missing, >: extra)"

# The plug-in's folder as the MSVC branch installs it: the DLL with its PDB
# file, and no compiler run-time DLLs of the build's own.
package=$build/package
rm -rf "$package"
cmake --install "$build" --prefix "$package" --component Unspecified >/dev/null \
  || fail "install: the plug-in's folder could not be laid out"
[[ -f $package/korvex/korvex.dll && -f $package/korvex/korvex.pdb ]] \
  || fail "install: the plug-in's folder lacks korvex.dll or korvex.pdb"
[[ ! -e $package/beside-host-exe ]] || fail "install: an MSVC build packages run-time DLLs of its own"

# CMake's own FindwxWidgets, as the integrator's build runs it, against a
# made-up MSVC tree of wxWidgets (tests/msvc-abi/find-wxwidgets/).
echo "test-msvc-abi: CMake's own FindwxWidgets against an MSVC tree of wxWidgets"
"$checks/find-wxwidgets/run.sh" "$build/find-wxwidgets" >"$build/find-wxwidgets.log" 2>&1 \
  || { cat "$build/find-wxwidgets.log" >&2; fail "FindwxWidgets: CMake's own module did not find the MSVC tree as the guide says"; }

# The table of breakages. Each is made in a scratch copy of the product's
# folders, in one source, and must fail its check, with the check's own
# words and its closing line; a case that passes, or fails for another
# reason, fails the stage.
scratch_root=$(mktemp -d)
trap 'rm -rf "$scratch_root"' EXIT
scratch_tree() {
  local tree=$scratch_root/$1
  mkdir -p "$tree"
  (cd "$root" && cp -r "${product_folders[@]}" "$tree/")
  echo "$tree"
}
# Compiles the scratch copy of one source of the plug-in with the build's
# own command for it, into the scratch tree.
compile_copy() {
  local tree=$1 source=$2 command
  command=$(ninja -C "$build" -t commands -s "CMakeFiles/korvex_core.dir/$source.obj")
  [[ $command == *"$root/$source"* ]] || fail "case: no compile command for $source"
  command=${command//"$root/$source"/"$tree/$source"}
  command=$(sed -e "s|/Fo[^ ]*|/Fo$tree/$source.obj|" -e "s|/Fd[^ ]*|/Fd$tree/case.pdb|" <<<"$command")
  (cd "$build" && eval "$command") || fail "compile: $source is rejected"
}
case_forwarding_macro_in_inl() {
  printf '#define KORVEX_CASE_WARN(format, ...) wxLogWarning(format, __VA_ARGS__)\n' >"$1/common/case_warn.inl"
  printf '#include "common/case_warn.inl"\n' >>"$1/common/safe_number.h"
  source_checks "$1"
}
case_gnu_builtin() {
  printf 'inline int CaseBits(unsigned word) { return __builtin_popcount(word); }\n' >>"$1/common/safe_number.h"
  source_checks "$1"
}
case_shadowing_local() {
  cat >>"$1/host/host_text.cpp" <<'CASE'
int CaseShadow(int count)
{
    int total = count;
    for (int i = 0; i < count; ++i) {
        int total = i;
        (void)total;
    }
    return total;
}
CASE
  compile_copy "$1" host/host_text.cpp
}
case_narrowing_conversion() {
  cat >>"$1/host/host_text.cpp" <<'CASE'
int CaseNarrow(double value)
{
    int whole = value;
    return whole;
}
CASE
  compile_copy "$1" host/host_text.cpp
}
case_entry_point_without_convention() {
  sed -i 's/\(LIBRARY_EXPORT void\) HOST_CALL \(ktQuit\)/\1 \2/' "$1/plugin/exports.h"
  source_checks "$1"
}
# name | the breakage | what its check says | its closing line
cases=(
  "forwarding-macro-in-inl|case_forwarding_macro_in_inl|common/case_warn.inl:1: KORVEX_CASE_WARN(format, ...) forwards __VA_ARGS__|source check: a macro forwards __VA_ARGS__"
  "gnu-builtin|case_gnu_builtin|__builtin_popcount is GNU-only|source check: a GNU-only builtin"
  "shadowing-local|case_shadowing_local|declaration shadows a local variable \[-Werror,-Wshadow\]|compile: host/host_text.cpp is rejected"
  "narrowing-conversion|case_narrowing_conversion|'double' to 'int' \[-Werror,-Wfloat-conversion\]|compile: host/host_text.cpp is rejected"
  "entry-point-without-convention|case_entry_point_without_convention|plugin/exports.h:[0-9]*:.*ktQuit.*: an entry point without HOST_CALL|source check: an entry point in plugin/exports.h without HOST_CALL"
)
cases_started=$(date +%s)
for row in "${cases[@]}"; do
  IFS='|' read -r name breakage says closing <<<"$row"
  tree=$(scratch_tree "$name")
  if ("$breakage" "$tree") >"$tree.out" 2>&1; then
    fail "case $name passed its check"
  fi
  if ! grep -q -e "$says" "$tree.out" || [[ $(tail -n 1 "$tree.out") != "test-msvc-abi: $closing"* ]]; then
    cat "$tree.out" >&2
    fail "case $name failed, but not with its check's own message ($says; $closing)"
  fi
  echo "test-msvc-abi: case $name rejected"
done
echo "test-msvc-abi: ${#cases[@]} cases in $(( $(date +%s) - cases_started )) s"
echo "test-msvc-abi: finished in $(( $(date +%s) - started )) s"
