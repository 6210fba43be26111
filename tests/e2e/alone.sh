#!/usr/bin/env bash
# Runs a command with a process list of its own (a new PID namespace with its
# own /proc). The plug-in knows the controller only by its process names, so
# a session that stops its controller must not see another session's.
set -euo pipefail
(($# >= 1)) || { echo "usage: alone.sh COMMAND..." >&2; exit 2; }
for own in "unshare --pid --fork --mount-proc" "unshare --user --map-root-user --pid --fork --mount-proc"; do
  if $own true 2>/dev/null; then
    exec $own "$@"
  fi
done
echo "alone.sh: no PID namespace here; sharing the machine's process list" >&2
exec "$@"
