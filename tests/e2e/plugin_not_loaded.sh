#!/usr/bin/env bash
# A plug-in that the bench cannot load fails the run as a failed check does:
# exit code 1, and the simulated controller that it started is stopped again.
#   plugin_not_loaded.sh BENCH SIMCTL
set -euo pipefail
bench=$1 simctl=$2
[[ -n ${DISPLAY:-} ]] || { echo "SKIPPED: no X display for the bench"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-no-plugin.XXXXXX")
trap '"$simctl" stop "$work/controller" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "plugin_not_loaded: $*" >&2; cat "$work/check.log" >&2 2>/dev/null || true; exit 1; }
echo 'expect link up' >"$work/check.session"
status=0
timeout 60 "$bench" --plugin "$work/no-such-plugin" --simctl "$simctl" --instance "$work/controller" \
  --settings "$work/settings" --jobs "$work/jobs" --log "$work/check.log" --script "$work/check.session" \
  --start-controller </dev/null >/dev/null 2>&1 || status=$?
((status == 1)) || fail "the bench ended with $status, not 1"
grep -q 'host: cannot load the plug-in' "$work/check.log" || fail "the log does not say that the plug-in was not loaded"
grep -q 'host: controller stopped' "$work/check.log" || fail "the log does not say that the controller was stopped"
if "$simctl" status "$work/controller" >/dev/null 2>&1; then
  fail "the simulated controller still runs"
fi
echo "plugin_not_loaded: exit 1, the controller stopped"
