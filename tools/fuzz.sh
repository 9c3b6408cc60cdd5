#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time with its seed
# corpus, its regression inputs and the keyword dictionary, as many at once
# as there are cores. Prints the executions per target; fails on any finding
# (the input that made it is kept in build-fuzz/findings/).
# Usage: tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds per target]" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLOBESHINE_BUILD_FUZZ=ON -DGLOBESHINE_BUILD_TESTS=OFF \
  -DGLOBESHINE_BUILD_BENCH=OFF -DGLOBESHINE_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

targets=(obj_model_fuzzer obj_model_program_fuzzer mtl_parser_fuzzer parse_line_fuzzer
         tga_reader_fuzzer shader_file_fuzzer)
# The seeds and the regressions each target starts from.
corpus_of() {
  case "$1" in
    obj_model_program_fuzzer) echo obj_model ;;
    *) echo "${1%_fuzzer}" ;;
  esac
}

mkdir -p build-fuzz/logs build-fuzz/findings
run_target() {
  local target=$1 name
  name=$(corpus_of "$target")
  local work=build-fuzz/corpus/$name
  mkdir -p "$work"
  local inputs=("$work" "fuzz/corpus/$name")
  [ -d "fuzz/regressions/$name" ] && inputs+=("fuzz/regressions/$name")
  local options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
                 -close_fd_mask=3 -artifact_prefix="build-fuzz/findings/$target-")
  case "$name" in
    obj_model | mtl_parser | parse_line) options+=(-dict=fuzz/meshwick.dict) ;;
    tga_reader) options+=(-dict=fuzz/tga.dict) ;;
  esac
  # A run-length TGA of a few bytes may declare a 4 GiB picture: that is allowed.
  [ "$name" = tga_reader ] && options+=(-malloc_limit_mb=4200)
  local status=0
  "build-fuzz/bin/$target" "${options[@]}" "${inputs[@]}" >"build-fuzz/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"build-fuzz/logs/$target.status"
}

rm -f build-fuzz/logs/*.log build-fuzz/logs/*.status build-fuzz/findings/*
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  run_target "$target" &
done
wait

failed=0
printf '%-26s %12s %10s  %s\n' target executions exec/s result
for target in "${targets[@]}"; do
  status=$(cat "build-fuzz/logs/$target.status" 2>/dev/null || echo 1)
  log=build-fuzz/logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FINDING (see $log)"
    failed=1
  fi
  printf '%-26s %12s %10s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    [ "$(cat "build-fuzz/logs/$target.status" 2>/dev/null || echo 1)" = 0 ] && continue
    echo "---- $target (build-fuzz/logs/$target.log)"
    grep -v -E '^#[0-9]+|^INFO:|^stat::' "build-fuzz/logs/$target.log" | head -40
  done
fi
exit "$failed"
