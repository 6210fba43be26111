#!/usr/bin/env bash
# Installs the Win32 cross tool chain and Wine, and builds wxWidgets for MSW
# from Debian's own source package into a cache outside the work tree.
# Idempotent: with everything present it only checks and prints the wx-config
# path on stdout (everything else goes to stderr).
set -euo pipefail

source "$(dirname "$0")/apt-packages.sh"
sudo_cmd=("${apt_sudo[@]}")
log() { echo "setup-windows: $*" >&2; }

# gettext compiles the plug-in's catalogues; binutils' strings reads the
# package's version resource.
packages=(
  g++-mingw-w64-i686-posix wine wine32:i386
  xvfb xauth dpkg-dev make gettext binutils
)

# Wine's 32-bit loader comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  log "adding the i386 architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  apt_update
fi

install_missing "${packages[@]}"

# wxWidgets for MSW: shared, Unicode, with OpenGL, without what the plug-in
# does not use. Debian's source package lacks the bundled image and
# compression libraries, which nothing here needs.
wx_options=(
  --host=i686-w64-mingw32 --build="$(gcc -dumpmachine)"
  --with-msw --enable-shared --enable-unicode --with-opengl
  --disable-debug_info --disable-precomp-headers --disable-dependency-tracking
  --without-subdirs --disable-tests
  --without-libpng --without-libjpeg --without-libtiff --without-zlib
  --without-expat --without-liblzma --without-libcurl
  --disable-xrc --disable-richtext --disable-html --disable-htmlhelp
  --disable-webview --disable-mediactrl --disable-stc --disable-aui
  --disable-propgrid --disable-ribbon --disable-svg --disable-sound
  --disable-webrequest --disable-sockets --disable-ipc --disable-protocols
  --disable-url --disable-fs_inet --disable-fs_archive --disable-arcstream
  --disable-zipstream --disable-tarstream --disable-debugreport
)
wx_source_package=wxwidgets3.2
cache_root=${KORVEX_CACHE:-/var/cache/korvex}

# The source needs a deb-src entry like the configured binary sources.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  log "adding Debian's source entries"
  local suites
  suites=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  suites=${suites:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/korvex-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suites $suites-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_updated=
  apt_update
}

# The version of the source package names the cache directory.
wx_version=$(dpkg-query -W -f='${source:Version}' libwxbase3.2-1 2>/dev/null || true)
if [[ -z $wx_version ]]; then
  ensure_deb_src
  wx_version=$(apt-cache showsrc "$wx_source_package" | awk '/^Version:/{print $2; exit}')
fi
options_hash=$(printf '%s\n' "${wx_options[@]}" | sha256sum | cut -c1-12)
wx_prefix=$cache_root/wx-msw-${wx_version//[:~]/_}-$options_hash

if [[ ! -f $wx_prefix/.complete ]]; then
  ensure_deb_src
  work=$(mktemp -d "$cache_root/wx-build.XXXXXX" 2>/dev/null || { "${sudo_cmd[@]}" mkdir -p "$cache_root"; mktemp -d "$cache_root/wx-build.XXXXXX"; })
  trap 'rm -rf "$work"' EXIT
  log "building wxWidgets $wx_version for MSW into $wx_prefix"
  start=$(date +%s)
  (cd "$work" && apt-get source -qq "$wx_source_package=$wx_version" >&2)
  src=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n1)
  mkdir -p "$work/build"
  (cd "$work/build" && "$src/configure" --prefix="$wx_prefix" "${wx_options[@]}" >"$work/configure.log" 2>&1) \
    || { tail -n 40 "$work/configure.log" >&2; exit 1; }
  make -C "$work/build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$work/make.log" 2>&1 || { tail -n 60 "$work/make.log" >&2; exit 1; }
  rm -rf "$wx_prefix"
  make -C "$work/build" install >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
  touch "$wx_prefix/.complete"
  log "wxWidgets for MSW built in $(( $(date +%s) - start )) s"
fi

echo "$wx_prefix/bin/wx-config"
