#!/usr/bin/env bash
# Runs ctest with its full output in a log and prints only the summary, or,
# when a test fails, everything but the lines of the tests that passed.
# Usage: tools/quiet_ctest.sh LOG [ctest arguments...]
set -uo pipefail
log=$1
shift
ctest --output-on-failure "$@" >"$log" 2>&1
status=$?
if [ "$status" -eq 0 ] && grep -q '^100% tests passed' "$log"; then
  # With --repeat until-pass, a test that failed before it passed is named.
  grep -E '^ *([0-9]+/[0-9]+ )?Test +#[0-9]+: .*\*\*\*' "$log" | grep -v '\*\*\*Skipped' | sed 's/^ */failed, then passed on a retry: /' || true
  grep -E '^100% tests passed|^Total Test time' "$log"
  exit 0
fi
grep -v -E '^ *([0-9]+/[0-9]+ )?Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^ +Start +[0-9]+: ' "$log"
echo "(the whole output is in $log)"
[ "$status" -ne 0 ] || status=1
exit "$status"
