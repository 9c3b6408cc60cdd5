#!/usr/bin/env bash
# Builds the whole test suite once more with AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer (clang) in build-asan/ and runs it under a
# private Xvfb. Any finding ends the process that made it, so it fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang 14 does not define gcc's __SANITIZE_ADDRESS__, which tests use to tell.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D__SANITIZE_ADDRESS__=1"
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan -j"$(nproc)"

# libglvnd unloads Mesa at exit, before the leak check: the blocks Mesa's
# globals held would then look leaked and their stacks unreadable. Preloaded,
# the drivers stay mapped to the end.
libdir=/usr/lib/$(gcc -print-multiarch)
preload=""
for lib in "$libdir/dri/swrast_dri.so" "$libdir/libEGL_mesa.so.0" "$libdir/libGLX_mesa.so.0"; do
  if [ -e "$lib" ]; then preload="$preload${preload:+:}$lib"; fi
done

# Mesa 22.3's shader cache keys a shader by its text alone: a text that once
# compiled as one stage is taken as compiled in another, and glLinkProgram then
# reads freed memory inside Mesa (docs/robustness.md). Off, the suite tests our code.
export MESA_SHADER_CACHE_DISABLE=true
# Child processes of the tests (the demo, re-run test binaries) inherit these.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The install check builds other projects with the system compiler against the
# installed libraries, which here carry clang's sanitizer calls; the normal
# suite runs it.
LD_PRELOAD="$preload" xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900 -E '^consumer_check$'
