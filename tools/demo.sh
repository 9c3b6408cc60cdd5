#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
echo "Built: libraries in build/lib, programs in build/bin:"
ls build/bin
