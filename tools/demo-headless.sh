#!/usr/bin/env bash
# Inside an X server: starts the demo of a build folder, photographs its
# window after a few seconds of turning, then closes it the way a window
# manager would.
# Usage: tools/demo-headless.sh BUILD_FOLDER SCREENSHOT.png
set -euo pipefail
build=$1
shot=$2

"$build/bin/globeshine" &
demo=$!
if ! "$build/bin/window_shot" "Gloss mapping example" "$shot" --wait 3 --close; then
  kill "$demo" 2>/dev/null || true
  wait "$demo" 2>/dev/null || true
  exit 1
fi
wait "$demo"
