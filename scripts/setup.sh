#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present it only runs dpkg-query and returns. clang-tools,
# lld and llvm give the MSVC-ABI check clang-cl, lld-link and llvm-rc.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libwxgtk3.2-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dev libegl-dev libegl-mesa0
  gettext locales xvfb xauth openbox libgtk-3-dev libx11-dev
  binutils valgrind clang libclang-rt-14-dev
  clang-tools lld llvm
)

source "$(dirname "$0")/apt-packages.sh"
install_missing "${packages[@]}"
