#!/usr/bin/env bash
# Configures and builds space4 into build/ (or $SPACE4_BUILD_DIR), a Release build unless
# $SPACE4_BUILD_TYPE names another; arguments go to the configure step. $SPACE4_JOBS sets the
# number of parallel jobs (default: one per processor), as in the other scripts;
# $SPACE4_TARGETS the targets to build (default: all).
#
# A new build folder is made for Ninja where it is installed (and $CMAKE_GENERATOR names no
# other): it compiles a program's files while the libraries it links are still being made, where
# Make waits for them. A build folder keeps the generator it was made with.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SPACE4_BUILD_DIR:-$here/build}"
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake "${generator[@]}" -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${SPACE4_BUILD_TYPE:-Release}" "$@" >/dev/null
# shellcheck disable=SC2086  # a list of target names
cmake --build "$build" -j"$jobs" ${SPACE4_TARGETS:+--target $SPACE4_TARGETS}
