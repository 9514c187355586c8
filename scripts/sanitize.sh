#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (no recovery:
# the first report fails its test) and runs it. The build goes to build/asan (or
# $SPACE4_BUILD_DIR-asan); arguments go to ctest. The data files are not generated again: the
# normal build's (build/data, made first when missing) is used, and no tools are built.
# SPACE4_DATA_READY=1 says the normal build is complete (scripts/test.sh sets it): it is then
# used as it stands and not built again. SPACE4_BUILD_NICENESS=N compiles at that niceness (the
# tests then run at the script's own), so that tests beside the build keep their pace.
#
#   scripts/sanitize.sh [CTEST_ARGS...]
#   scripts/sanitize.sh --build-only   compiles only: needs no data yet, so it may run while the
#                                      normal build is still making it
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
main="${SPACE4_BUILD_DIR:-$here/build}"
build="${SPACE4_BUILD_DIR:+$SPACE4_BUILD_DIR-asan}"
build="${build:-$here/build/asan}"
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build_only=0
[ "${1:-}" = --build-only ] && build_only=1
if [ "$build_only" = 1 ]; then
  mkdir -p "$main/data"  # where the normal build will put the data
elif [ "${SPACE4_DATA_READY:-0}" != 1 ]; then
  if [ ! -f "$main/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$main" -DCMAKE_BUILD_TYPE="${SPACE4_BUILD_TYPE:-Release}" >/dev/null
  fi
  cmake --build "$main" -j"$jobs" --target space4_data
fi
# -O1 and line tables only: half the compile time of -O2 -g, and the reports keep their lines.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSPACE4_SANITIZE=ON -DSPACE4_BENCH=OFF \
  -DSPACE4_TOOLS=OFF -DSPACE4_PREBUILT_DATA="$main/data" >/dev/null
${SPACE4_BUILD_NICENESS:+nice -n "$SPACE4_BUILD_NICENESS"} cmake --build "$build" -j"$jobs"
[ "$build_only" = 1 ] && exit 0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
