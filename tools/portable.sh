#!/usr/bin/env bash
# Builds the suite once more with the portable scalar forms of every SIMD fast
# path forced (GLOBESHINE_PORTABLE) in build-portable/ and runs it: the other
# side of each fast path runs on every test run, not only on other machines.
# Fenestra has no fast path and its window tests are the slow ones: they, the
# examples and the install check are left to the normal suite; the demo's
# end-to-end tests stay, as they load and draw a real model through both
# libraries that have fast paths.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
build=build-portable

. tools/stage_build.sh
stage_build portable "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBESHINE_PORTABLE=ON \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF
stage_every_compile_has portable "$build" -DGLOBESHINE_PORTABLE=1 \
  "else a fast path would hide among the portable ones"

status=0
echo "portable: the suite with the portable forms"
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/quiet_ctest.sh "$build/test.log" \
  --test-dir "$build" -j"$(nproc)" --timeout 600 \
  -E '^(consumer_check|fenestra_[a-z_]+_test\..*)$' || status=1
echo "portable: $((SECONDS - start)) s"
exit "$status"
