#!/usr/bin/env bash
# Uses the libraries from other projects every way a user does, outside the
# source tree. From an install into a temporary prefix (with a space in its
# name): a CMake project that finds the Globeshine package, a plain Makefile
# that asks pkg-config for the flags of a C and a C++ program, and the C
# program as a C-only CMake project; every example, its source file alone,
# against the package. From a fresh copy of the source tree: a
# parent project that adds it with add_subdirectory, and one that gets it with
# FetchContent from a git repository; neither may get a test, benchmark,
# example or tool of ours, a forced build type, a private header or macro.
# Tensorik alone, from the package and inside a parent, on a machine without
# GL or X11 development files (stand-ins that fail every search for them). Every
# program draws in a window on a private Xvfb and checks its pixels; so does
# the installed demo. A Windows build gets the CMake way and pkg-config's
# answers, cross-built with mingw, its programs run under Wine.
# Usage: tools/consumer-check.sh [build folder, default build]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/globeshine-consumer.XXXXXX")
prefix="$work/install prefix"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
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

# A Windows build (cmake/x86_64-w64-mingw32.cmake): its install used from a
# CMake project cross-built with the same toolchain, and pkg-config's answers;
# the programs and the installed demo run under Wine.
windows_check() {
  local toolchain=$1 package="$prefix/lib/cmake/Globeshine"
  step "Installing the Windows build $build_dir into a temporary prefix"
  quietly "$work/install.log" cmake --install "$build_dir" --prefix "$prefix"
  cp -r "$source_dir/tests/consumer" "$work/consumer"
  [ -f "$package/GlobeshineConfig.cmake" ] && [ -f "$prefix/bin/globeshine.exe" ] ||
    fail "the Windows install lacks the CMake package or the demo"

  # The toolchain searches mingw's root alone: the package is named by its folder.
  step "CMake project with find_package(Globeshine), cross-built with mingw"
  quietly "$work/configure.log" cmake -S "$work/consumer/cmake-project" -B "$work/cmake-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGlobeshine_DIR="$package" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  quietly "$work/build.log" cmake --build "$work/cmake-build" -j"$jobs"

  step "Every example copied out of the tree, cross-built against the package"
  mkdir "$work/examples"
  cp "$source_dir"/examples/*.c "$source_dir"/examples/*.cpp "$work/examples/"
  quietly "$work/examples-configure.log" cmake -S "$work/consumer/examples-project" -B "$work/examples-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGlobeshine_DIR="$package" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEXAMPLES="$work/examples"
  quietly "$work/examples-build.log" cmake --build "$work/examples-build" -j"$jobs"

  step "pkg-config answers for every library with nothing but the install"
  local modules=(tensorik tensorik_program meshwick meshwick_program pictor shadrel fenestra)
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs "${modules[@]}" >"$work/pkg-config.log" 2>&1 ||
    { cat "$work/pkg-config.log" >&2; fail "pkg-config cannot answer for the Windows install"; }

  step "Running sphere_check and the installed demo under Wine on a private X server"
  start_private_x_server
  timeout 120 wine "$work/cmake-build/sphere_check.exe" "$prefix/share/globeshine" "$work" ||
    fail "sphere_check failed under Wine"
  local status=0
  timeout 10 wine "$prefix/bin/globeshine.exe" >"$work/demo.log" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { cat "$work/demo.log" >&2; fail "the installed demo stopped with status $status"; }
  [ ! -s "$work/demo.log" ] || { cat "$work/demo.log" >&2; fail "the installed demo reported problems"; }
  echo "consumer check passed (Windows)"
}
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
case $toolchain in
  *mingw*)
    case $toolchain in /*) ;; *) toolchain=$source_dir/$toolchain ;; esac
    windows_check "$toolchain"
    exit 0
    ;;
esac

step "Installing $build_dir into a temporary prefix"
quietly "$work/install.log" cmake --install "$build_dir" --prefix "$prefix"
cp -r "$source_dir/tests/consumer" "$work/consumer"

step "The documentation in the install, and an install without the demo"
for doc in README.md LICENSE CHANGELOG.md tensorik.md meshwick.md pictor.md shadrel.md fenestra.md; do
  [ -f "$prefix/share/doc/globeshine/$doc" ] || fail "the install has no share/doc/globeshine/$doc"
done
libraries_only="$work/libraries only"
quietly "$work/install-libraries.log" cmake --install "$build_dir" --prefix "$libraries_only" --component libraries
[ ! -e "$libraries_only/bin" ] && [ ! -e "$libraries_only/share/globeshine" ] ||
  fail "the component libraries installs the demo"
[ -n "$(find "$libraries_only" -name GlobeshineConfig.cmake)" ] && [ -f "$libraries_only/share/doc/globeshine/LICENSE" ] ||
  fail "the component libraries lacks the CMake package or the documentation"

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
quietly "$work/build.log" cmake --build "$work/cmake-build" -j"$jobs"
if [ "$check_fma" = ON ]; then
  "$work/cmake-build/exact_sums" || fail "the program variant's sums were fused in a program built with -mfma"
else
  echo "(no fused multiply-add on this processor: the check of unfused sums is left out)"
fi

step "Every example copied out of the tree, built against the package"
mkdir "$work/examples"
cp "$source_dir"/examples/*.c "$source_dir"/examples/*.cpp "$work/examples/"
quietly "$work/examples-configure.log" cmake -S "$work/consumer/examples-project" -B "$work/examples-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXAMPLES="$work/examples"
quietly "$work/examples-build.log" cmake --build "$work/examples-build" -j"$jobs"

step "Unknown component"
if cmake -S "$work/consumer/unknown-component" -B "$work/unknown-build" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/unknown.log" 2>&1; then
  fail "find_package accepted the component Nonesuch"
fi
grep -q 'Globeshine has no component "Nonesuch"' "$work/unknown.log" ||
  { cat "$work/unknown.log" >&2; fail "no message naming the unknown component"; }

step "Tensorik alone from the package, without GL or X11 development files"
quietly "$work/alone-configure.log" cmake -S "$work/consumer/tensorik-alone" -B "$work/alone-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly "$work/alone-build.log" cmake --build "$work/alone-build"
"$work/alone-build/tensorik_alone" || fail "Tensorik alone from the package gave wrong results"

step "Plain Makefile with pkg-config: C on the module variants, C++ on the program variants"
pkgconfig_dir=$(dirname "$(find "$prefix" -name tensorik.pc -print -quit)")
export PKG_CONFIG_PATH=$pkgconfig_dir
modules=(tensorik tensorik_program meshwick meshwick_program pictor shadrel fenestra)
pkg-config --exists "${modules[@]}" || fail "pkg-config does not find: ${modules[*]}"
fma=0
[ "$check_fma" = ON ] && fma=1
quietly "$work/make.log" make -C "$work/consumer/pkg-config" -j"$jobs" PROGRAMS="$work/consumer/programs" FMA=$fma
if [ "$fma" = 1 ]; then
  "$work/consumer/pkg-config/exact_sums" ||
    fail "the sums of a program built with -mfma and pkg-config's flags were fused"
fi

step "C-only CMake project"
quietly "$work/c-configure.log" cmake -S "$work/consumer/c-project" -B "$work/c-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly "$work/c-build.log" cmake --build "$work/c-build" -j"$jobs"

# A copy of the source tree as a fresh clone has it: no build folders.
copy_source_tree() {
  local into=$1
  mkdir -p "$into"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Tracked and new files alike, so that work not yet committed is checked too.
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
      tar -C "$source_dir" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$into" -xf -
  else
    tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$into" -xf -
  fi
}

# What a parent project may find of ours: the seven libraries, beside its own
# two programs and the targets every Makefile has.
expected_targets="fenestra meshwick meshwick_program model_check pictor shadrel tensorik tensorik_program triangle_check"
builtin_targets=" all clean depend edit_cache install install/local install/strip list_install_components rebuild_cache test "
check_parent_build() {
  local name=$1 dir=$2
  local build_type
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
  [ -z "$build_type" ] || fail "$name: the parent's empty build type became '$build_type'"

  local targets="" target
  while read -r target; do
    case $target in */*.[ois]) continue ;; esac
    [[ $builtin_targets == *" $target "* ]] || targets="$targets $target"
  done < <(cmake --build "$dir" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | sort)
  [ "${targets# }" = "$expected_targets" ] ||
    fail "$name: the parent has the targets [${targets# }], expected [$expected_targets]"

  # Macros our own sources need stay with them.
  ! grep '"command": .*/consumer/programs/' "$dir/compile_commands.json" | grep -q MESHWICK_PROGRAM_VARIANT ||
    fail "$name: MESHWICK_PROGRAM_VARIANT reaches the parent's programs"

  local tests
  tests=$(cd "$dir" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' ')
  [ "$tests" = "parent_model_check parent_triangle_check " ] ||
    fail "$name: the parent's tests are [$tests], not only its own two"

  # The headers reachable from the parent's own programs are exactly the installed ones.
  local reachable installed
  reachable=$(grep '"command": .*/consumer/programs/' "$dir/compile_commands.json" |
    grep -o -- '-I[^ "]*' | sed 's/^-I//' | sort -u |
    while read -r include; do
      for library in tensorik meshwick pictor shadrel fenestra; do
        if [ -d "$include/$library" ]; then (cd "$include" && find -L "$library" -type f); fi
      done
    done | sort -u)
  installed=$(cd "$prefix/include" && find . -type f | sed 's|^\./||' | sort)
  [ "$reachable" = "$installed" ] || {
    diff <(echo "$installed") <(echo "$reachable") >&2 || true
    fail "$name: the headers a parent reaches differ from the installed ones (> only in the parent)"
  }
}

# Configures with no build type and nothing of Globeshine's set, then builds.
build_parent() {
  local name=$1 dir=$2
  shift 2
  quietly "$work/$name-configure.log" cmake -S "$work/consumer/parent-project" -B "$dir" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
  check_parent_build "$name" "$dir"
  quietly "$work/$name-build.log" cmake --build "$dir" -j"$jobs"
}

step "Parent project with add_subdirectory of a fresh copy of the source tree"
copy_source_tree "$work/globeshine"
build_parent subdirectory "$work/subdirectory-build" -DGLOBESHINE_SOURCE="$work/globeshine"

step "Tensorik alone with add_subdirectory, the other libraries off, without GL or X11 development files"
quietly "$work/alone-subdirectory-configure.log" cmake -S "$work/consumer/tensorik-alone" \
  -B "$work/alone-subdirectory-build" -DGLOBESHINE_SOURCE="$work/globeshine"
alone_targets=$(cmake --build "$work/alone-subdirectory-build" --target help |
  sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | grep -v '/' | sort | tr '\n' ' ')
for target in $alone_targets; do
  [[ $builtin_targets == *" $target "* ]] || [ "$target" = tensorik ] || [ "$target" = tensorik_alone ] ||
    fail "Tensorik alone: the parent has the target $target"
done
quietly "$work/alone-subdirectory-build.log" cmake --build "$work/alone-subdirectory-build" -j"$jobs"
"$work/alone-subdirectory-build/tensorik_alone" || fail "Tensorik alone inside a parent gave wrong results"

step "Parent project with FetchContent from a git repository in a local folder"
git -C "$work/globeshine" init -q
git -C "$work/globeshine" add -A
git -C "$work/globeshine" -c user.name=consumer-check -c user.email=consumer-check@localhost \
  commit -q -m "Globeshine as a user fetches it"
build_parent fetchcontent "$work/fetchcontent-build" -DGLOBESHINE_GIT="$work/globeshine" \
  -DGLOBESHINE_GIT_TAG="$(git -C "$work/globeshine" rev-parse HEAD)"
grep -q 'globeshine-src' "$work/fetchcontent-build/compile_commands.json" ||
  fail "FetchContent did not build Globeshine from its own clone"

step "Running the programs, and the installed demo, on a private X server"
start_private_x_server
timeout 60 "$work/cmake-build/sphere_check" "$prefix/share/globeshine" "$work" ||
  fail "sphere_check failed"
timeout 60 "$work/consumer/pkg-config/triangle_check" "$work" || fail "the Makefile's triangle_check failed"
timeout 60 "$work/consumer/pkg-config/model_check" "$work" || fail "the Makefile's model_check failed"
timeout 60 "$work/c-build/triangle_check" "$work" || fail "the C-only CMake project's triangle_check failed"
for parent in subdirectory fetchcontent; do
  for program in triangle_check model_check; do
    timeout 60 "$work/$parent-build/$program" "$work" || fail "the $parent parent's $program failed"
  done
done
# The demo runs until it is closed; three quiet seconds show it found its data.
status=0
timeout 3 "$prefix/bin/globeshine" >"$work/demo.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/demo.log" >&2; fail "the installed demo stopped with status $status"; }
[ ! -s "$work/demo.log" ] || { cat "$work/demo.log" >&2; fail "the installed demo reported problems"; }
echo "consumer check passed"
