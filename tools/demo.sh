#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine with what the demo needs, builds the
# libraries, the demo and its data (in build-demo/, nothing else) and runs the
# demo: in a window where a display exists, otherwise for a few seconds under a
# private X server, leaving a screenshot under build-demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh demo
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBESHINE_BUILD_TESTS=OFF \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF -DGLOBESHINE_BUILD_TOOLS=OFF \
  -DGLOBESHINE_BUILD_FUZZ=OFF -DGLOBESHINE_BUILD_DEMO=ON
cmake --build build-demo -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build-demo/bin/globeshine
fi

echo "No X display: running the demo under a private Xvfb for a few seconds."
cmake --build build-demo --target window_shot
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/demo-headless.sh build-demo build-demo/globeshine.png
echo "Screenshot: $(pwd)/build-demo/globeshine.png"
