#!/usr/bin/env bash
# Installs the Debian packages that building and testing space4 need, when any is missing.
#   scripts/setup.sh          everything: the game, its tests, the page, the fuzzers, the package
#   scripts/setup.sh --game   only what building and playing the game needs (scripts/play.sh)
set -euo pipefail

game_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev
  libsoxr-dev libx11-dev   # the resampler, fullscreen without a window manager
  libspeechd-dev    # the narrator's calls into speech-dispatcher (its library is opened at run time)
)
packages=(
  "${game_packages[@]}"
  clang-format      # the source's format, checked by scripts/test.sh
  xvfb xdotool       # the window's own tests
  pulseaudio pulseaudio-utils openbox   # the window under a sound server and a window manager
  libxtst-dev        # key presses for the window's key-to-picture benchmark
  libgtest-dev libgmock-dev libbenchmark-dev
  libadplug-dev     # published OPL emulators: the reference our FM chip is tested against
  clang libclang-rt-14-dev   # libFuzzer and the sanitizers' runtime, for the fuzz targets
  dpkg-dev debhelper lintian desktop-file-utils appstream man-db   # the Debian package and its checks
  emscripten nodejs chromium   # the browser build and its tests (npm comes with nodejs)
  mingw-w64 libz-mingw-w64-dev zip unzip   # the Windows build (scripts/windows.sh) and its zip
  wine wine64       # the Windows build's tests
)

case "${1:-}" in
  --game) packages=("${game_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/setup.sh [--game]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "space4: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
