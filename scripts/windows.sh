#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian with mingw-w64 and tested under Wine.
#   scripts/windows.sh build   the libraries (once), space4.exe and build-windows/space4-VERSION-win64.zip
#   scripts/windows.sh test    build, then the Windows tests under Wine (headless, and the window on Xvfb)
#   scripts/windows.sh libraries | package   one step of build alone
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
  ${SPACE4_BUILD_NICENESS:+nice -n "$SPACE4_BUILD_NICENESS"} cmake --build "$out/deps/build/$name" -j"$jobs" >/dev/null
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
  touch "$stamp"
}

# The native build's data; for the tests also its program and the test that plays a won game.
native_build() {  # TARGETS...
  if [ "${SPACE4_DATA_READY:-0}" != 1 ]; then
    cmake -S "$here" -B "$native" >/dev/null
    cmake --build "$native" --target "$@" -j"$jobs"
  fi
  [ -f "$native/data/space.fnt" ] || { say "no data in $native/data"; exit 1; }
}

game() {  # [CMAKE-OPTIONS...]
  cmake -S "$here" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSPACE4_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DSPACE4_PREBUILT_DATA="$(realpath "$native/data")" -DSPACE4_BENCH=OFF \
    -DSPACE4_TOOLS=OFF -DSPACE4_TESTS=OFF "$@" >/dev/null
  ${SPACE4_BUILD_NICENESS:+nice -n "$SPACE4_BUILD_NICENESS"} cmake --build "$out/game" --target space4 -j"$jobs"
}

version() { sed -n 's/^project(space4 VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt"; }

# A text file as Notepad reads it: CRLF line ends.
crlf() { sed 's/\r*$/\r/' "$@"; }

# The libraries' licences, each from its own source package (zlib and the runtimes from the
# packages of the compiler).
third_party() {
  local src="$out/deps/src" part
  echo "space4.exe contains the following libraries, linked statically. Each is built from"
  echo "Debian's source package of the version named, unchanged but for Debian's own patches."
  for part in "SDL2 2.26.5 (Debian libsdl2 2.26.5+dfsg-1)|$(unpacked libsdl2)/LICENSE.txt" \
              "libpng 1.6.39 (Debian libpng1.6)|$(unpacked libpng1.6)/LICENSE" \
              "libsoxr 0.1.3 (Debian libsoxr 0.1.3-4), GNU LGPL 2.1 or later|$(unpacked libsoxr)/LICENCE" \
              "libsoxr: the GNU Lesser General Public License 2.1|$(unpacked libsoxr)/COPYING.LGPL" \
              "zlib (Debian libz-mingw-w64-dev)|/usr/share/doc/libz-mingw-w64-dev/copyright" \
              "The MinGW-w64 runtime (Debian mingw-w64)|/usr/share/doc/mingw-w64-x86-64-dev/copyright" \
              "The GCC runtime: libstdc++, libgcc (Debian gcc-mingw-w64)|/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"; do
    printf '\n\n==== %s ====\n\n' "${part%%|*}"
    cat "${part#*|}"
  done
}

# build-windows/space4-VERSION-win64.zip: the program, its data, README.txt and the licences,
# in a folder of the zip's own name. Every file dated at the last commit, so that the same source
# makes the same zip.
package() {
  local name="space4-$(version)-win64" stage="$out/package"
  rm -rf "$stage"
  mkdir -p "$stage/$name"
  cp "$out/game/space4.exe" "$stage/$name/"
  cp -rL "$native/data" "$stage/$name/data"
  sed "s/@VERSION@/$(version)/" "$here/platform/host/win/README.txt.in" | crlf >"$stage/$name/README.txt"
  crlf "$here/LICENSE" >"$stage/$name/LICENSE.txt"
  third_party | crlf >"$stage/$name/THIRD-PARTY.txt"
  local stamp
  stamp="$(git -C "$here" log -1 --format=%cI 2>/dev/null || date -u -Iseconds)"
  find "$stage/$name" -exec touch -h -d "$stamp" {} +
  rm -f "$out/$name.zip"
  (cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -9 "$out/$name.zip" -@)
  say "packed $out/$name.zip ($(du -k "$out/$name.zip" | cut -f1) KiB)"
}

build() {
  "$here/scripts/setup.sh"
  local missing
  missing="$(missing_tools)"
  [ -z "$missing" ] || { say "missing: $(echo $missing) (scripts/setup.sh installs them)"; exit 1; }
  libraries
  native_build space4_data
  game -DSPACE4_NATIVE_BUILD=
  package
}

# The tests under Wine (tests/windows/cases.sh, run by ctest in the Windows build), against the
# native build's program.
run_tests() {
  "$here/scripts/setup.sh"
  local missing
  missing="$(missing_tools wine Xvfb xdotool)"
  if [ -n "$missing" ]; then
    echo "windows tests: SKIPPED: missing $(echo $missing) (scripts/setup.sh installs them)"
    exit 0
  fi
  libraries
  native_build space4 space4_data test_wingame
  game -DSPACE4_NATIVE_BUILD="$native"
  package
  ctest --test-dir "$out/game" --output-on-failure -j"$jobs"
}

case "${1:-}" in
  build) build ;;
  test) run_tests ;;
  libraries) libraries ;;
  package) package ;;
  *) echo "usage: scripts/windows.sh build|test|libraries|package" >&2; exit 2 ;;
esac
