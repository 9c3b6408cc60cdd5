#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the demo:
# in a window where a display exists, otherwise for a few seconds under a
# private X server, leaving a screenshot under build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/bin/globeshine
fi

echo "No X display: running the demo under a private Xvfb for a few seconds."
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/demo-headless.sh build/globeshine.png
echo "Screenshot: $(pwd)/build/globeshine.png"
