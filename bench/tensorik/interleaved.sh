#!/usr/bin/env bash
# Runs the Tensorik benchmark as several processes pinned to one core, one
# after another (each with its rows in random order), and prints every row's
# minimum and median over the repetitions of all processes, in ns. Given
# several builds of the benchmark, their processes take turns and each row
# is named with its build's folder.
#
# usage: bench/tensorik/interleaved.sh PROCESSES CORE FILTER BENCH...
#   e.g. bench/tensorik/interleaved.sh 6 13 '^(Tensorik|GLM|cglm)_' build/bin/tensorik_bench
set -euo pipefail
[ $# -ge 4 ] || { sed -n '2,10p' "$0"; exit 2; }
processes=$1 core=$2 filter=$3
shift 3
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
for _ in $(seq "$processes"); do
  for bench in "$@"; do
    label=""
    [ $# -gt 1 ] && label="$(basename "$(dirname "$(dirname "$bench")")")/"
    taskset -c "$core" "$bench" --benchmark_filter="$filter" --benchmark_repetitions=7 \
      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 --benchmark_format=csv 2>/dev/null |
      awk -F, -v label="$label" '$2 ~ /^[0-9]+$/ && $1 !~ /_(mean|median|stddev|cv|min)"?$/ {
        gsub(/"/, "", $1); print label $1, $3 }' >> "$samples"
  done
done
sort -k1,1 -k2,2g "$samples" | awk '
  function flush() { if (n) printf "%-52s %9.3g %9.3g %4d\n", row, v[1], (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), n }
  $1 != row { flush(); row = $1; n = 0 }
  { v[++n] = $2 }
  END { flush() }' | { printf "%-52s %9s %9s %4s\n" row min median n; cat; }
