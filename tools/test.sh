#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# the format check, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the model loader's tests under ThreadSanitizer, each fuzz
# target for a bounded time, the suite with the portable forms of the SIMD
# fast paths, the suite cross-built for arm64 under qemu and for Windows
# under Wine, then the normal
# suite, whose summary comes last.
# Usage: tools/test.sh [quick]
#   quick: for the edit loop, only the format check and the normal suite.
set -euo pipefail
cd "$(dirname "$0")/.."
form=${1:-full}
case $form in
  full | quick) ;;
  *)
    echo "usage: $0 [quick]" >&2
    exit 2
    ;;
esac

bash tools/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

failed=""
bash tools/format-check.sh || failed="$failed the format check,"
if [ "$form" = full ]; then
  bash tools/sanitize.sh || failed="$failed the sanitizer suite,"
  bash tools/tsan.sh || failed="$failed the thread sanitizer suite,"
  bash tools/fuzz.sh 30 || failed="$failed the fuzz runs,"
  bash tools/portable.sh || failed="$failed the portable forms' suite,"
  bash tools/arm64.sh || failed="$failed the arm64 suite,"
  bash tools/windows.sh || failed="$failed the Windows suite,"
fi
[ -z "$failed" ] || echo "FAILED:${failed%,} (see above)."

# Window tests start private X servers of their own; this one is the default display.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
[ -z "$failed" ]
