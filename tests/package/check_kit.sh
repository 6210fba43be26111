#!/usr/bin/env bash
# The check kit as an integrator uses it: the package and the kit unpacked
# into a fresh folder, nothing of the build tree, and the kit's session run
# under Wine by the command the deployment guide gives, once in English and
# once in each language the package ships. The simulator's cncapi.dll must
# sit in its own folder and nowhere else.
#   check_kit.sh PACKAGE_ZIP KIT_ZIP CMAKE LANG,LANG...
set -euo pipefail
package=$1 kit=$2 cmake=$3 languages=$4
fail() { echo "check_kit: $*" >&2; exit 1; }
for zip in "$package" "$kit"; do
  [[ -f $zip ]] || fail "no package $zip (cmake --build BUILD --target package)"
done
[[ -n ${DISPLAY:-} ]] || fail "the bench needs an X display"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-check-kit.XXXXXX")
top=$work/$(basename "$package" .zip)
check=$top/check-kit
stop_controller() {
  [[ -d $check/check/controller ]] || return 0
  wine "$check/simulated-controller/simctl.exe" stop "$(winepath -w "$check/check/controller")" </dev/null >/dev/null 2>&1 || true
}
trap 'stop_controller; rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$package" && "$cmake" -E tar xf "$kit")

for program in host/korvex-bench.exe simulated-controller/simctl.exe simulated-controller/CncServer.exe \
  simulated-controller/cnc.exe installation_check.session; do
  [[ -f $check/$program ]] || fail "the kit lacks check-kit/$program"
done
apis=$(cd "$top" && find . -iname cncapi.dll | sed 's|^\./||')
[[ $apis == check-kit/simulated-controller/cncapi.dll ]] \
  || fail "the simulator's cncapi.dll must be in check-kit/simulated-controller/ alone, found: $apis"

# The deployment guide's command, word for word, from the kit's folder, in a
# fresh folder for the run; the plug-in's path, then further options.
play() {
  local plugin=$1
  shift
  rm -rf "$check/check"
  mkdir "$check/check"
  (cd "$check" && timeout 150 wine 'host\korvex-bench.exe' --plugin "$plugin" \
    --simctl 'simulated-controller\simctl.exe' --instance 'check\controller' --settings 'check\settings' \
    --jobs 'check\jobs' --log 'check\check.log' --script installation_check.session --start-controller \
    "$@" </dev/null >/dev/null 2>&1)
}
IFS=, read -ra langs <<<"$languages"
for lang in "" "${langs[@]}"; do
  log=$check/check/check.log
  lang_option=()
  [[ -n $lang ]] && lang_option=(--lang "$lang")
  echo "== the kit's session${lang:+ with --lang $lang}"
  status=0
  play '..\korvex\korvex.dll' "${lang_option[@]}" || status=$?
  grep -E 'host: (language|plug-in loaded|controller library bound|exit)|SCRIPT' "$log" 2>/dev/null || true
  grep -A2 'press Reset' "$log" | grep 'Status: "[^"]' || true
  ((status == 0)) || { cat "$log" 2>/dev/null || true; fail "the session ended with $status${lang:+ under --lang $lang}"; }
  # A controller stopped by the control program leaves no process files,
  # and the bench does not complain of them.
  if grep "can't open" "$log"; then
    fail "the bench logged a file it could not open"
  fi
  # The plug-in speaks the language: its drive message came translated.
  if [[ -n $lang ]] && grep -q 'Status: "Drives enabled. Not homed."' "$log"; then
    fail "the plug-in's $lang catalogue was not used"
  fi
done
# A plug-in path that names nothing: the check fails with exit code 1, as
# the guide says, and the simulated controller it started is stopped.
echo "== the kit's session with a plug-in that is not there"
status=0
play '..\korvex\no-such.dll' || status=$?
grep -E 'host: (cannot load|controller|exit)' "$check/check/check.log" || true
((status == 1)) || fail "a plug-in that did not load ended the check with $status, not 1"
if wine "$check/simulated-controller/simctl.exe" status "$(winepath -w "$check/check/controller")" </dev/null >/dev/null 2>&1; then
  fail "a plug-in that did not load left the simulated controller running"
fi
echo "check_kit: the session passed from the unpacked ZIPs in English and ${languages//,/, }; a missing plug-in fails it"
