#!/usr/bin/env bash
# One hash per (variant, thread count, input) of meshwick_load_hashes' output,
# messages included: the benchmark's two spheres, every model of the shared
# data, the OBJ fuzz corpus and regressions, and any files named. Two builds
# that give the same lines give the same bits.
# usage: bench/meshwick/load_hashes.sh BUILD_DIR OUT_FILE [FILE...]
set -euo pipefail
build=$1 out=$(realpath "$2")
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
spheres=$(mktemp -d)
trap 'rm -rf "$spheres"' EXIT
"$build/bin/meshwick_load_hashes" --spheres "$spheres"
build=$(cd "$build" && pwd)
# The spheres are loaded by their names in their folder, whose name changes
# from run to run and would otherwise be part of the printed lines.
inputs=(sphere_v_vt_vn.obj sphere_v_quads.obj "$root"/../shared/models/*.obj "$root"/fuzz/corpus/obj_model/*
        "$root"/fuzz/regressions/obj_model/* "$@")
: >"$out"
cd "$spheres"
for variant in meshwick_load_hashes meshwick_load_hashes_program; do
  for threads in 1 2 3 4 15; do
    for input in "${inputs[@]}"; do
      [ -f "$input" ] || continue
      hash=$(MESHWICK_THREADS=$threads "$build/bin/$variant" "$input" 2>&1 | sha256sum | cut -c1-16)
      echo "$variant threads=$threads $hash $input" >>"$out"
    done
  done
done
