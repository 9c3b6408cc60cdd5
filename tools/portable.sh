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

echo "portable: building in $build/"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBESHINE_PORTABLE=ON \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 ||
  { grep -v -E '^\[ *[0-9]+%\] ' "$build/build.log"; exit 1; }
grep -E 'warning:' "$build/build.log" || true
# The option must reach every compile, or a fast path would hide among the portable ones.
compiles=$(grep -c '"command":' "$build/compile_commands.json")
portable=$(grep '"command":' "$build/compile_commands.json" | grep -c -- '-DGLOBESHINE_PORTABLE=1' || true)
if [ "$compiles" -ne "$portable" ]; then
  echo "portable: $((compiles - portable)) of $compiles compiles lack GLOBESHINE_PORTABLE=1" >&2
  exit 1
fi

status=0
echo "portable: the suite with the portable forms"
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/quiet_ctest.sh "$build/test.log" \
  --test-dir "$build" -j"$(nproc)" --timeout 600 \
  -E '^(consumer_check|fenestra_[a-z_]+_test\..*)$' || status=1
echo "portable: $((SECONDS - start)) s"
exit "$status"
