# Sourced by the set-up scripts: installs the Debian packages named in its
# arguments that are not installed yet, with one `apt-get update` before the
# first install of the run. Everything it says goes to stderr.
apt_sudo=()
[[ $(id -u) -ne 0 ]] && apt_sudo=(sudo)
apt_updated=

apt_update() {
  if [[ -z $apt_updated ]]; then
    "${apt_sudo[@]}" apt-get update -qq >&2
    apt_updated=1
  fi
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}" >&2
    apt_update
    DEBIAN_FRONTEND=noninteractive "${apt_sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
  fi
}
