#!/usr/bin/env bash
# The integrator's MSVC build, as far as this machine can check it: no
# Microsoft compiler, C run-time, C++ library or SDK is here, but clang-cl
# compiles for the MSVC ABI with mingw-w64's headers standing in for the
# SDK's (tests/msvc-abi/). Configures the tree through CMake's MSVC branch
# into build-msvc-abi/ (or $MSVC_ABI_BUILD_DIR), compiles every source of the
# plug-in with /W4 /WX and -pedantic-errors, links korvex.dll with the C
# run-time, the C++ library, wxWidgets and the host's core library left
# unresolved, and checks that it exports exactly the eight entry points by
# their plain names and that the plug-in's folder holds its PDB file. Before
# that, a source check for what MSVC's own preprocessor reads otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MSVC_ABI_BUILD_DIR:-$root/build-msvc-abi}
started=$(date +%s)
fail() { echo "test-msvc-abi: $*" >&2; exit 1; }

"$root/scripts/setup.sh"
# wxWidgets' headers come from the MSW build's install in the cache.
wx_prefix=$(dirname "$(dirname "$("$root/scripts/setup-windows.sh")")")

echo "test-msvc-abi: looking for macros that forward __VA_ARGS__"
mapfile -t sources < <(cd "$root" && find $(cat cmake/product_folders.txt) \
  -name '*.h' -o -name '*.cpp' | sort)
(cd "$root" && tests/msvc-abi/check_forwarded_varargs.sh "${sources[@]}")

# The host's core library and OpenGL are taken from an empty library, so
# that what the plug-in uses of them stays unresolved as the rest does.
mkdir -p "$build"
printf '!<arch>\n' >"$build/unresolved.lib"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/tests/msvc-abi/toolchain-clang-cl.cmake" \
  -DwxWidgets_ROOT_DIR="$wx_prefix" -DwxWidgets_LIB_DIR="$wx_prefix/lib" \
  -DKORVEX_HOSTCORE_INCLUDE_DIR="$root/stand-ins/host/core/include" \
  -DKORVEX_HOSTCORE_LIBRARY="$build/unresolved.lib" -DOPENGL_gl_LIBRARY="$build/unresolved.lib" \
  -DKORVEX_WARNINGS_AS_ERRORS=ON >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log" >&2; fail "configuring the MSVC branch failed"; }

# A failed link lists every symbol it leaves unresolved; those lines are
# left out of what is shown.
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
if ! cmake --build "$build" --target korvex -j"$jobs" >"$build/build.log" 2>&1; then
  grep -v -e 'warning: undefined symbol' -e '^>>> referenced by' "$build/build.log" >&2
  fail "the MSVC-ABI build failed"
fi
objects=("$build"/CMakeFiles/korvex_core.dir/*/*.obj "$build"/CMakeFiles/korvex.dir/*/*.obj)
echo "test-msvc-abi: ${#objects[@]} sources compiled, korvex.dll linked"

echo "test-msvc-abi: export table of korvex.dll"
exports=$(i686-w64-mingw32-objdump -p "$build/bin/korvex.dll" \
  | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')
echo "$exports"
expected=$(printf '%s\n' ktInit ktOnCommand ktQuit DllInit DllOnNotify DllOnDrawDisplay DllOnPostBegin DllOnPostEnd)
diff <(LC_ALL=C sort <<<"$expected") <(LC_ALL=C sort <<<"$exports") >&2 \
  || fail "korvex.dll exports other names than the eight entry points (<: missing, >: extra)"

# The plug-in's folder as the MSVC branch installs it: the DLL with its PDB
# file, and no compiler run-time DLLs of the build's own.
package=$build/package
rm -rf "$package"
cmake --install "$build" --prefix "$package" --component Unspecified >/dev/null
[[ -f $package/korvex/korvex.dll && -f $package/korvex/korvex.pdb ]] \
  || fail "the plug-in's folder lacks korvex.dll or korvex.pdb"
[[ ! -e $package/beside-host-exe ]] || fail "an MSVC build packages run-time DLLs of its own"
echo "test-msvc-abi: finished in $(( $(date +%s) - started )) s"
