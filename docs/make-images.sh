#!/usr/bin/env bash
# Regenerates the guides' pictures from the current build: plays the bench's
# demo against the simulated controller (on a virtual display of its own, under
# a window manager, when there is none) and keeps the screenshots the guides show.
#   docs/make-images.sh            (the build in build/, or $BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/korvex-images.XXXXXX")
trap 'rm -rf "$out"' EXIT
DEMO_OUT=$out "$root/stand-ins/host/bench/run-demo.sh" >/dev/null
images=$root/docs/images
mkdir -p "$images"
# demo screenshot -> picture of the guides
while read -r shot picture; do
  cp "$out/$shot" "$images/$picture"
  echo "docs/images/$picture"
done <<'PICTURES'
demo-running.png panel-running.png
demo-safety-move.png safety-move-dialog.png
demo-tool-change-screen.png tool-load-prompt.png
demo-view-running.png cross-hair.png
PICTURES
