#!/usr/bin/env bash
# Builds Meshwick's tests with ThreadSanitizer (clang) in build-tsan/ and runs
# them under a private Xvfb: the loader's threads must never touch the same
# memory without order. The tests that lower the loader's thresholds put
# small meshes on threads too, so every threaded stage is exercised.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang 14 does not define gcc's __SANITIZE_THREAD__, which tests use to tell.
flags="-fsanitize=thread -fno-omit-frame-pointer -D__SANITIZE_THREAD__=1"
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build-tsan -j"$(nproc)" \
  --target meshwick_module_tests meshwick_program_tests meshwick_portable_tests meshwick_vanishing_file_test \
  meshwick_c_test

# llvmpipe draws on the calling thread; what Mesa's other threads do is its own.
export LP_NUM_THREADS=0
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 900 -R '^meshwick_'
