#!/usr/bin/env bash
# One hash per (variant, thread count, input) of meshwick_load_hashes' output,
# messages included: the benchmark's two spheres, two grids large enough to be
# read in chunks (relative indices with materials; positions with texture
# coordinates), the small files of hash_fixtures/, every model of the shared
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
cp "$root"/bench/meshwick/hash_fixtures/* "$spheres"
# A grid of w x h positions, a row at a time; faces between each row and the
# one before, by relative indices, a material per row.
awk -v w=400 -v h=400 'BEGIN {
  print "mtllib groups.mtl"; split("red blue green", names, " ")
  for (r = 0; r < h; ++r) {
    for (c = 0; c < w; ++c) printf "v %.4f %.4f %d\n", c / 100, r / 100, (r * c) % 3
    if (r == 0) continue
    print "usemtl " names[r % 3 + 1]
    for (c = 1; c < w; ++c) printf "f -%d -%d -%d -%d\n", w - c + 1, w - c, 2 * w - c, 2 * w - c + 1
  }
}' >"$spheres/grid_rel.obj"
# The same grid with a texture coordinate per position, faces after all of them.
awk -v w=400 -v h=600 'BEGIN {
  for (r = 0; r < h; ++r)
    for (c = 0; c < w; ++c) printf "v %.4f %.4f %.4f\nvt %.5f %.5f\n", c / 100, r / 100, c * r / 1e5, c / 400, r / 600
  for (r = 1; r < h; ++r)
    for (c = 1; c < w; ++c) {
      a = (r - 1) * w + c; b = r * w + c
      printf "f %d/%d %d/%d %d/%d %d/%d\n", a, a, a + 1, a + 1, b + 1, b + 1, b, b
    }
}' >"$spheres/grid_vt.obj"
build=$(cd "$build" && pwd)
# The spheres are loaded by their names in their folder, whose name changes
# from run to run and would otherwise be part of the printed lines.
inputs=(sphere_v_vt_vn.obj sphere_v_quads.obj grid_rel.obj grid_vt.obj groups.obj long_number.obj out_of_range.obj
        zero_based.obj "$root"/../shared/models/*.obj "$root"/fuzz/corpus/obj_model/*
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
