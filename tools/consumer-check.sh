#!/usr/bin/env bash
# Installs a build into a temporary prefix, then builds and runs, outside the
# source tree, what a user of the installed libraries writes: a CMake project
# that finds the Globeshine package, a plain Makefile that asks pkg-config for
# the flags of a C and a C++ program, and the C program as a C-only CMake
# project. Each opens a
# window on a private Xvfb; so does the installed demo.
# Usage: tools/consumer-check.sh [build folder, default build]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/globeshine-consumer.XXXXXX")
prefix=$work/prefix
xvfb_pid=""

cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() {
  echo "consumer check: $*" >&2
  exit 1
}
# Runs a command quietly, showing its log when it fails.
quietly() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}

# Starts Xvfb on a free display it picks itself and waits until it is ready.
start_private_x_server() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if grep -q . "$work/display" 2>/dev/null; then
      DISPLAY=":$(head -n1 "$work/display")"
      export DISPLAY
      return
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/xvfb.log" >&2
  fail "Xvfb did not start"
}

step "Installing $build_dir into a temporary prefix"
quietly "$work/install.log" cmake --install "$build_dir" --prefix "$prefix"
cp -r "$source_dir/tests/consumer" "$work/consumer"

step "CMake project with find_package(Globeshine)"
check_fma=OFF
if grep -qw fma /proc/cpuinfo; then check_fma=ON; fi
quietly "$work/configure.log" cmake -S "$work/consumer/cmake-project" -B "$work/cmake-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONSUMER_CHECK_FMA="$check_fma"
found=$(sed -n 's/^Globeshine_DIR:PATH=//p' "$work/cmake-build/CMakeCache.txt")
case $found in
  "$prefix"/*) ;;
  *) fail "find_package took Globeshine from '$found', not from the temporary prefix" ;;
esac
quietly "$work/build.log" cmake --build "$work/cmake-build" -j"$(nproc)"
if [ "$check_fma" = ON ]; then
  "$work/cmake-build/exact_sums" || fail "the program variant's sums were fused in a program built with -mfma"
else
  echo "(no fused multiply-add on this processor: the check of unfused sums is left out)"
fi

step "Unknown component"
if cmake -S "$work/consumer/unknown-component" -B "$work/unknown-build" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/unknown.log" 2>&1; then
  fail "find_package accepted the component Nonesuch"
fi
grep -q 'Globeshine has no component "Nonesuch"' "$work/unknown.log" ||
  { cat "$work/unknown.log" >&2; fail "no message naming the unknown component"; }

step "Plain Makefile with pkg-config: C on the module variants, C++ on the program variants"
pkgconfig_dir=$(dirname "$(find "$prefix" -name tensorik.pc -print -quit)")
export PKG_CONFIG_PATH=$pkgconfig_dir
modules=(tensorik tensorik_program meshwick meshwick_program pictor shadrel fenestra)
pkg-config --exists "${modules[@]}" || fail "pkg-config does not find: ${modules[*]}"
fma=0
[ "$check_fma" = ON ] && fma=1
quietly "$work/make.log" make -C "$work/consumer/pkg-config" -j"$(nproc)" PROGRAMS="$work/consumer/programs" FMA=$fma
if [ "$fma" = 1 ]; then
  "$work/consumer/pkg-config/exact_sums" ||
    fail "the sums of a program built with -mfma and pkg-config's flags were fused"
fi

step "C-only CMake project"
quietly "$work/c-configure.log" cmake -S "$work/consumer/c-project" -B "$work/c-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly "$work/c-build.log" cmake --build "$work/c-build" -j"$(nproc)"

step "Running the four, and the installed demo, on a private X server"
start_private_x_server
timeout 60 "$work/cmake-build/sphere_check" "$prefix/share/globeshine" "$work" ||
  fail "sphere_check failed"
timeout 60 "$work/consumer/pkg-config/triangle_check" "$work" || fail "the Makefile's triangle_check failed"
timeout 60 "$work/consumer/pkg-config/model_check" "$work" || fail "the Makefile's model_check failed"
timeout 60 "$work/c-build/triangle_check" "$work" || fail "the C-only CMake project's triangle_check failed"
# The demo runs until it is closed; three quiet seconds show it found its data.
status=0
timeout 3 "$prefix/bin/globeshine" >"$work/demo.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/demo.log" >&2; fail "the installed demo stopped with status $status"; }
[ ! -s "$work/demo.log" ] || { cat "$work/demo.log" >&2; fail "the installed demo reported problems"; }
echo "consumer check passed"
