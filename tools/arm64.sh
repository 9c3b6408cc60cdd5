#!/usr/bin/env bash
# Cross-builds the libraries, the demo, the examples and the test suite for
# arm64 in build-arm64/ and runs the suite under qemu-aarch64: Mesa's arm64
# llvmpipe through EGL and GLX, the host's Xvfb serving the emulated windows.
# Needs the packages of tools/install-deps.sh; registers qemu with binfmt_misc
# (as root or through sudo) where it is not yet registered.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
build=build-arm64

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Tests start copies of themselves, the demo and the examples: the kernel must
# hand an arm64 program to qemu by itself.
binfmt=/proc/sys/fs/binfmt_misc
if ! grep -qs '^enabled' "$binfmt/qemu-aarch64"; then
  [ -e "$binfmt/register" ] || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -e "$binfmt/qemu-aarch64" ] && echo 1 | "${as_root[@]}" tee "$binfmt/qemu-aarch64" >/dev/null
  [ -e "$binfmt/qemu-aarch64" ] ||
    "${as_root[@]}" sh -c "cat /usr/lib/binfmt.d/qemu-aarch64.conf > $binfmt/register"
fi
grep -qs '^enabled' "$binfmt/qemu-aarch64" || {
  echo "arm64: qemu-aarch64 is not registered with binfmt_misc; the tests cannot start programs" >&2
  exit 1
}

. tools/stage_build.sh
stage_build arm64 "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBESHINE_BUILD_BENCH=OFF

# GCC for aarch64 fuses a*b+c into one rounding unless told not to: every
# compile carries -ffp-contract=off, and no project code holds a fused multiply-add.
stage_every_compile_has arm64 "$build" -ffp-contract=off "GCC for aarch64 fuses a*b+c otherwise"
mapfile -t machine_code < <(find "$build" -name '*.o' -path '*/CMakeFiles/*';
  for p in globeshine model_viewer render_to_texture screenshot input_explorer; do echo "$build/bin/$p"; done)
stage_no_fused_multiply_add arm64 aarch64-linux-gnu-objdump $'\tf(n)?m(add|sub|la|ls)\t' "objects and programs" \
  "${machine_code[@]}"

# Not run here:
# - consumer_check builds other projects with the host's compiler;
# - the address-space-limit capture test and Meshwick's memory-limit tests:
#   qemu-user does not apply RLIMIT_AS to the program it runs, so every
#   allocation succeeds;
# - the two demo tests timed on a turning globe: softpipe (below) draws its
#   frames too slowly for them;
# - the loop test that wants 50 redraws within 2 s, and the window test that
#   wants its first frame within 5 s: loading and starting Mesa under emulation
#   alone takes 3 to 4 s.
not_here='^(consumer_check|fenestra_loop_test\.FenestraLoop\.ARedisplayFromTheDisplayCallbackIsDrawnAgainAtOnce|fenestra_window_management_test\.FenestraWindowManagement\.GlutGetAnswersEveryCode|pictor_SaveFramebufferToTGA\.BufferThatCannotBeAllocatedWritesNothing|meshwick_[a-z]+_tests\.MemoryLimitTest\..*|app_Demo\.(TurnsAndMinusKeysStopThenReverseIt|SpaceSwitchesTheHighlightAndBack))$'
# Window tests wait for things to happen within budgets written for native
# speed: under emulation every budget is four times as long, each test gets
# three tries (a fault fails all three), and a quarter as many run at once, as
# each keeps an emulated client, its X server and llvmpipe's threads busy.
export GLOBESHINE_TEST_TIME_SCALE=4
windows='^(fenestra_[a-z_]+_test\.|examples_|app_)'
window_jobs=$(( ($(nproc) + 3) / 4 ))
# The machine code llvmpipe makes for the lit shaders of the demo, the model
# viewer and the getting-started steps 3 to 5 crashes under qemu-user: those
# draw on softpipe.
softpipe='^(app_Demo\.|examples_ModelViewer\.|examples_GettingStarted\.Step[345])'
suite=(--test-dir "$build" -j"$(nproc)" --timeout 600)
status=0
run() {
  local name=$1
  shift
  echo "arm64: $name"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/quiet_ctest.sh "$build/test-${name%% *}.log" "$@" || status=1
}
run "libraries under qemu-aarch64 on llvmpipe" "${suite[@]}" -E "$not_here|$windows"
run "windows under qemu-aarch64 on llvmpipe" "${suite[@]}" -j"$window_jobs" -R "$windows" \
  -E "$not_here|$softpipe" --repeat until-pass:3
GALLIUM_DRIVER=softpipe run "demo and model viewer under qemu-aarch64 on softpipe" "${suite[@]}" \
  -j"$window_jobs" -R "$softpipe" -E "$not_here" --repeat until-pass:3
echo "arm64: $((SECONDS - start)) s"
exit "$status"
