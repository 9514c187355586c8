#!/usr/bin/env bash
# Configures and builds space4 into build/ (or $SPACE4_BUILD_DIR), a Release build unless
# $SPACE4_BUILD_TYPE names another; arguments go to the configure step. $SPACE4_JOBS sets the
# number of parallel jobs (default: one per processor), as in the other scripts.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SPACE4_BUILD_DIR:-$here/build}"
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${SPACE4_BUILD_TYPE:-Release}" "$@" >/dev/null
cmake --build "$build" -j"$jobs"
