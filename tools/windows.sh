#!/usr/bin/env bash
# Cross-builds the libraries, the demo, the examples and their tests for
# 64-bit Windows with mingw-w64 in build-windows/ and runs them under Wine:
# GL on Mesa's llvmpipe through Wine's opengl32, on a private Xvfb. Wine keeps its own prefix in
# build-windows/wine/. Needs the packages of tools/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
build=build-windows

export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$build"
# The build lists the tests of each program by running it: the prefix must exist first.
[ -d "$WINEPREFIX/drive_c" ] || wineboot --init >"$build/wineboot.log" 2>&1

. tools/stage_build.sh
stage_build windows "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBESHINE_BUILD_BENCH=OFF
stage_every_compile_has windows "$build" -ffp-contract=off "the AVX2 lanes would fuse a*b+c otherwise"
mapfile -t machine_code < <(find "$build" -name '*.obj' -path '*/CMakeFiles/*' -not -path '*/googletest/*')
stage_no_fused_multiply_add windows x86_64-w64-mingw32-objdump $'\tv?f(n)?m(add|sub)[0-9]*[sp][sd]' objects \
  "${machine_code[@]}"
# The demo's data is written by the generators under Wine: byte for byte what
# Linux writes, so no text-mode CR before a newline.
if grep -lq $'\r' "$build"/share/globeshine/sphere.obj; then
  echo "windows: the generated sphere.obj has CR line ends" >&2
  exit 1
fi

# Not run here:
# - the uniform upload scenarios (not built): they start copies of the test
#   through posix_spawn and read them through poll;
# - the capture test of a limited address space: it limits a fork()ed child
#   with setrlimit;
# - the named pipe, /dev/zero and /proc/self/mem cases of Shadrel's and
#   Meshwick's file checks: Windows has no such files;
# - the vanishing-file test: it wraps open() at link time, and the Windows
#   form opens through _wopen;
# - Shadrel's allocation failures: with malloc wrapped at link time the C
#   runtime's own allocations recurse into the wrapper until the stack ends.
not_here='^(tensorik_upload_tests_NOT_BUILT|pictor_SaveFramebufferToTGA\.BufferThatCannotBeAllocatedWritesNothing|shadrel_ReadFile\.NamedPipeIsRefusedWithoutWaitingForAWriter|meshwick_[a-z]+_tests\.ObjParser\.(WhatIsNotARegularFileIsReportedOncePerPass|ReadErrorsEndTheLoadWithTheirReason)|meshwick_vanishing_file_test\..*|shadrel_allocation_failure_test)$'
# Wine copies a pbuffer to the X server at glFinish, and on a 24-bit Xvfb
# that copy fails with BadMatch and ends the program; on a 16-bit screen it
# does not. The pbuffers themselves are RGBA8 whatever the screen's depth.
# The window tests drive the Win32 backend through SendInput, which goes to
# the focused window: one at a time, on a 24-bit screen of their own. The
# demo's test (a host program sending XTest keys to Wine's window, on a
# private Xvfb of its own) waits with them, so that no other window takes the focus.
windows='^(fenestra_win32_|app_demo_under_wine$)'
# Once in four whole runs under Wine a capture of standard output read back a
# tail of an earlier write (tensorik_program's Printing.Vec3); never on Linux,
# nor in reruns: a test that fails is tried once more, and the log says so.
echo "windows: libraries under Wine on llvmpipe"
status=0
xvfb-run -a -s "-screen 0 1280x1024x16" \
  bash tools/quiet_ctest.sh "$build/test-libraries.log" --test-dir "$build" -j"$(nproc)" --timeout 600 \
  --repeat until-pass:2 -E "$not_here|$windows" || status=1
# The tests of other keyboard layouts run after the rest, each with its layout
# set on the screen: Wine builds its keyboard from the X server's keymap when
# a program's X11 driver starts, so a layout set between two runs of ctest
# reaches the next program without restarting wineserver; -noreset keeps it
# when the last client leaves. Wine knows the Russian layout as us,ru (Latin
# first, as its own table has it).
layouts='^fenestra_win32_Win32[A-Za-z]+Layout\.'
echo "windows: the Win32 backend's windows under Wine"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  build=$1 windows=$2 layouts=$3 status=0
  run() { bash tools/quiet_ctest.sh "$build/test-windows$1.log" --test-dir "$build" -j1 --timeout 120 "${@:2}" || status=1; }
  run "" -R "$windows" -E "$layouts"
  for layout in "French fr" "Russian us,ru"; do
    set -- $layout
    echo "windows: keys of the $1 layout"
    setxkbmap -layout "$2" && run "-$1" -R "^fenestra_win32_Win32$1Layout\." || status=1
    grep -oE "fenestra_win32_[^ ]+ \.+\*\*\*Skipped" "$build/test-windows-$1.log" |
      sed "s/ .*//; s/^/windows: skipped, the reason in its log: /" || true
  done
  exit "$status"' window-tests "$build" "$windows" "$layouts" || status=1
wineserver -k || true
echo "windows: $((SECONDS - start)) s"
exit "$status"
