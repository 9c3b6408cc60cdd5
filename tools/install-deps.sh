#!/usr/bin/env bash
# Installs the Debian 12 packages of one set, skipping what is already there:
#   tools/install-deps.sh demo   what the libraries and the demo need to build
#                                and run (tools/demo.sh)
#   tools/install-deps.sh [test] everything the test command needs (tools/test.sh)
# Runs apt-get as root or through sudo.
set -euo pipefail

set_name=${1:-test}
demo_packages=(
  # build
  build-essential cmake
  # GL through libglvnd and Mesa's software renderer
  libgl-dev libopengl-dev libglx-dev libgl1-mesa-dri libglx-mesa0
  # X11 and libxkbcommon for the windowing layer; a private X server, and
  # xdpyinfo to tell whether a display is reachable
  libx11-dev libxkbcommon-dev xvfb xauth x11-utils
  # image decoding for the demo's texture tool, and its source picture
  libstb-dev xplanet-images
)
test_packages=(
  "${demo_packages[@]}"
  pkg-config git
  # EGL for headless tests
  libegl-dev libegl-mesa0
  # XTest for input, XFixes for the cursor and Composite for a redirected
  # desktop in tests; a window manager
  libxext-dev libxtst-dev libxfixes-dev libxcomposite-dev openbox
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libglm-dev libcglm-dev libtinyobjloader-dev freeglut3-dev
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  clang-format  # clang-format-14 on Debian 12, for tools/format-check.sh
  # the arm64 cross build and qemu to run it
  g++-aarch64-linux-gnu qemu-user-static
  # what the arm64 build links and its tests load, from Debian's arm64 archive
  libc6:arm64 libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64
  libgl-dev:arm64 libopengl-dev:arm64 libegl-dev:arm64 libglx-dev:arm64
  libgl1-mesa-dri:arm64 libegl-mesa0:arm64 libglx-mesa0:arm64
  libx11-dev:arm64 libxext-dev:arm64 libxtst-dev:arm64 libxfixes-dev:arm64 libxcomposite-dev:arm64
  libxkbcommon-dev:arm64
  libtinyobjloader-dev:arm64 libstb-dev:arm64
)
# Windows tests (tools/windows.sh): the mingw-w64 cross compiler, Wine to run
# what it builds, and GoogleTest's source, which that build compiles.
test_packages+=(g++-mingw-w64-x86-64 wine wine64 googletest)

case $set_name in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 [demo|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The :arm64 packages come from a second architecture of the same archive.
if [[ " ${missing[*]}" == *:arm64* ]]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || "${as_root[@]}" dpkg --add-architecture arm64
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
