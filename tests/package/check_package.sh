#!/usr/bin/env bash
# The Windows ZIP against what the plug-in really needs. From korvex.dll, the
# DLLs each module imports are followed: the host's (its core library and
# wxWidgets) and Windows' own (those of the Wine prefix's system32) stay out,
# every other must be in beside-host-exe/, and is followed in turn. The ZIP
# must hold exactly those, the plug-in stripped with its linked debug file and
# version resource, a catalogue per language, the template and the guides.
#   check_package.sh ZIP OBJDUMP CMAKE VERSION LANG,LANG... IMAGES_DIR HOST_DLL...
set -euo pipefail
zip=$1 objdump=$2 cmake=$3 version=$4 languages=$5 images=$6
shift 6
host_dlls=("${@,,}")
system32=${WINEPREFIX:?the Wine prefix of the test command}/drive_c/windows/system32
fail() { echo "check_package: $*" >&2; exit 1; }
[[ -f $zip ]] || fail "no package $zip (cmake --build BUILD --target package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip")
top=$work/$(basename "$zip" .zip)
[[ -d $top ]] || fail "the package has no folder $(basename "$top")"

is_host() { local d; for d in "${host_dlls[@]}"; do [[ $1 == "$d" ]] && return 0; done; return 1; }
is_system() { [[ -n $(find "$system32" -maxdepth 1 -iname "$1" -print -quit) ]]; }

# The DLLs the plug-in needs beyond the host and Windows, imports followed.
needed=()
queue=("$top/korvex/korvex.dll")
while ((${#queue[@]})); do
  module=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    dll=${dll,,}
    if is_host "$dll" || is_system "$dll" || [[ " ${needed[*]} " == *" $dll "* ]]; then
      continue
    fi
    [[ -f $top/beside-host-exe/$dll ]] || fail "$(basename "$module") imports $dll, which the package lacks"
    needed+=("$dll")
    queue+=("$top/beside-host-exe/$dll")
  done < <("$objdump" -p "$module" | awk '/DLL Name:/{print $3}')
done

expected=(korvex/korvex.dll korvex/korvex.dll.debug translations/korvex.pot docs/user-guide.md docs/deploying.md)
for dll in "${needed[@]}"; do expected+=("beside-host-exe/$dll"); done
IFS=, read -ra langs <<<"$languages"
for lang in "${langs[@]}"; do expected+=("korvex/$lang/korvex.mo"); done
shopt -s nullglob
for image in "$images"/*.png; do expected+=("docs/images/$(basename "$image")"); done
# Windows names are compared without regard to case.
diff <(printf '%s\n' "${expected[@]}" | tr 'A-Z' 'a-z' | LC_ALL=C sort) \
     <(cd "$top" && find . -type f | sed 's|^\./||' | tr 'A-Z' 'a-z' | LC_ALL=C sort) \
  || fail "the package's files differ from what is needed (<: missing, >: extra)"

sections=$("$objdump" -h "$top/korvex/korvex.dll")
grep -q '\.debug_' <<<"$sections" && fail "korvex.dll keeps debug sections"
grep -q '\.gnu_debuglink' <<<"$sections" || fail "korvex.dll names no debug file"
"$objdump" -s -j .gnu_debuglink "$top/korvex/korvex.dll" | grep -q 'korvex.dll.debu' \
  || fail "korvex.dll names another debug file"
"$objdump" -h "$top/korvex/korvex.dll.debug" | grep -q '\.debug_info' || fail "korvex.dll.debug has no debug information"
strings -el "$top/korvex/korvex.dll" | grep -qx "$version" || fail "korvex.dll carries no version $version"
echo "check_package: $(basename "$zip"): korvex.dll $(stat -c %s "$top/korvex/korvex.dll") bytes," \
  "needs ${needed[*]:-nothing} beyond the host and Windows; ${#expected[@]} files, as needed"
