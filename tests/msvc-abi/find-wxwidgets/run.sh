#!/usr/bin/env bash
# Makes an MSVC tree of wxWidgets 3.2.2 in DIR, with the files CMake's
# FindwxWidgets reads and empty import libraries, and configures the project
# beside this script against it under the clang-cl tool chain.
#   run.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
tree=$dir/wxWidgets-3.2.2
rm -rf "$dir"
mkdir -p "$tree/include/wx" "$tree/lib/vc_dll/mswu/wx"
: >"$tree/include/wx/wx.h"
printf '#define wxMAJOR_VERSION 3\n#define wxMINOR_VERSION 2\n#define wxRELEASE_NUMBER 2\n#define wxSUBRELEASE_NUMBER 0\n' \
  >"$tree/include/wx/version.h"
: >"$tree/lib/vc_dll/mswu/wx/setup.h"
for library in wxbase32u wxmsw32u_core wxmsw32u_gl; do
  : >"$tree/lib/vc_dll/$library.lib"
done
cmake -S "$here" -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/../toolchain-clang-cl.cmake" \
  -DwxWidgets_ROOT_DIR="$tree" -DwxWidgets_LIB_DIR="$tree/lib/vc_dll"
