#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian with mingw-w64 and tested under Wine.
#   scripts/windows.sh build   the libraries (once), space4.exe and build-windows/space4-VERSION-win64.zip
#   scripts/windows.sh test    build, then the Windows tests under Wine (headless, and the window on Xvfb)
# The libraries the game links (SDL2, libpng, libsoxr) are built from Debian's own source
# packages with the same compiler, static, into build-windows/prefix, which later runs reuse;
# zlib is Debian's libz-mingw-w64-dev. The data files are the native build's (build/data, or
# SPACE4_BUILD_DIR/data), made first unless SPACE4_DATA_READY=1 says they are there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
native="${SPACE4_BUILD_DIR:-$here/build}"
out="$here/build-windows"
prefix="$out/prefix"
jobs="${SPACE4_JOBS:-6}"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
triplet=x86_64-w64-mingw32

say() { echo "windows: $*" >&2; }

# What the build needs, and what the tests need beside it; empty when everything is there.
missing_tools() {
  local need=("$triplet-g++-posix" "$triplet-windres" dpkg-source zip) t
  for t in "$@"; do need+=("$t"); done
  for t in "${need[@]}"; do command -v "$t" >/dev/null || echo "$t"; done
  [ -f "/usr/$triplet/lib/libz.a" ] || echo "libz-mingw-w64-dev"
}

# The source packages, from a list of Debian's source suites kept in the build folder: the
# machine's own apt configuration is read but never changed.
fetch_sources() {
  local apt="$out/deps/apt" src="$out/deps/src"
  mkdir -p "$apt/lists/partial" "$src"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
EOF
  local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$apt/lists" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  # apt-get source unpacks each package with its Debian patches applied.
  (cd "$src" && apt-get "${opts[@]}" source -qq libsdl2 libpng1.6 libsoxr >/dev/null)
}

unpacked() { find "$out/deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sort | tail -n1; }

build_library() {  # NAME SOURCE-FOLDER CMAKE-OPTIONS...
  local name="$1" source="$2"; shift 2
  say "building $name from $(basename "$source")"
  cmake -S "$source" -B "$out/deps/build/$name" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >/dev/null
  cmake --build "$out/deps/build/$name" -j"$jobs" >/dev/null
  cmake --install "$out/deps/build/$name" >/dev/null
}

libraries() {
  # The prefix is complete once its stamp is written: an interrupted run starts it again.
  local stamp="$prefix/.complete"
  [ -f "$stamp" ] && return 0
  rm -rf "$prefix" "$out/deps"
  fetch_sources
  build_library SDL2 "$(unpacked libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_STATIC_PIC=OFF
  build_library libpng "$(unpacked libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
  build_library soxr "$(unpacked libsoxr)" -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DWITH_LSR_BINDINGS=OFF -DWITH_VR32=OFF
  # libsoxr writes its pkg-config file everywhere but on Windows.
  printf '%s\n' "prefix=$prefix" "Name: soxr" "Description: sample-rate conversion" "Version: 0.1.3" \
    'Libs: -L${prefix}/lib -lsoxr' 'Cflags: -I${prefix}/include' >"$prefix/lib/pkgconfig/soxr.pc"
  # CLI11 is headers only: Debian's own, beside the libraries, as the cross compiler reads no
  # header of the build machine.
  cp -r /usr/include/CLI "$prefix/include/"
  touch "$stamp"
}

native_data() {
  if [ "${SPACE4_DATA_READY:-0}" != 1 ]; then
    cmake -S "$here" -B "$native" >/dev/null
    cmake --build "$native" --target space4_data -j"$jobs"
  fi
  [ -f "$native/data/space.fnt" ] || { say "no data in $native/data"; exit 1; }
}

game() {
  cmake -S "$here" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSPACE4_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DSPACE4_PREBUILT_DATA="$native/data" -DSPACE4_BENCH=OFF \
    -DSPACE4_TOOLS=OFF -DSPACE4_TESTS=OFF >/dev/null
  ${SPACE4_BUILD_NICENESS:+nice -n "$SPACE4_BUILD_NICENESS"} cmake --build "$out/game" --target space4 -j"$jobs"
}

build() {
  local missing
  missing="$(missing_tools)"
  [ -z "$missing" ] || { say "missing: $(echo $missing) (scripts/setup.sh installs them)"; exit 1; }
  libraries
  native_data
  game
  package
}

case "${1:-}" in
  build) build ;;
  libraries) libraries ;;
  *) echo "usage: scripts/windows.sh build|test" >&2; exit 2 ;;
esac
