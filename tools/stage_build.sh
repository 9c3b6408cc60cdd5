# Shared by the test stages that build the project once more in a folder of
# their own: sourced, not run. Each function prints only what went wrong.

# stage_build NAME BUILD CMAKE-ARGS...: configures and builds in BUILD, showing
# the configure log or the build's messages on failure and any warning.
stage_build() {
  local name=$1 build=$2
  shift 2
  echo "$name: building in $build/"
  mkdir -p "$build"
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; return 1; }
  cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 ||
    { grep -v -E '^\[ *[0-9]+%\] ' "$build/build.log"; return 1; }
  grep -E 'warning:' "$build/build.log" || true
}

# stage_every_compile_has NAME BUILD FLAG WHY: fails, naming a few files,
# unless every compile of BUILD carries FLAG.
stage_every_compile_has() {
  local name=$1 build=$2 flag=$3 why=$4 compiles with
  compiles=$(grep -c '"command":' "$build/compile_commands.json")
  with=$(grep '"command":' "$build/compile_commands.json" | grep -c -- "$flag" || true)
  if [ "$compiles" -ne "$with" ]; then
    echo "$name: $((compiles - with)) of $compiles compiles lack $flag ($why):" >&2
    grep '"file":' "$build/compile_commands.json" | head -5 >&2
    return 1
  fi
  echo "$name: all $compiles compiles with $flag"
}

# stage_no_fused_multiply_add NAME OBJDUMP PATTERN WHAT FILES...: fails,
# naming them, where OBJDUMP's disassembly of a file matches PATTERN (the
# target's fused multiply-add instructions).
stage_no_fused_multiply_add() {
  local name=$1 objdump=$2 pattern=$3 what=$4 f fused=()
  shift 4
  for f in "$@"; do
    # All of the listing is read: grep -q would stop early and, under pipefail,
    # the disassembler killed by SIGPIPE would hide the match.
    "$objdump" -d "$f" | grep -E "$pattern" >/dev/null && fused+=("$f")
  done
  if [ ${#fused[@]} -ne 0 ]; then
    echo "$name: fused multiply-adds in: ${fused[*]}" >&2
    return 1
  fi
  echo "$name: no fused multiply-add in $# $what"
}
