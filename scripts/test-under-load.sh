#!/usr/bin/env bash
# Runs the test suite (ctest in build/) several times while busy loops, twice as many as there
# are processors, keep the machine loaded, as a CI machine shared with other jobs is. The loops
# are this script's own, each ended by a time limit too, and are stopped when the runs are done.
#
#   scripts/test-under-load.sh [RUNS] [CTEST_ARGS...]    RUNS defaults to 3
#   SPACE4_LOAD=N    busy loops instead of twice the processor count
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SPACE4_BUILD_DIR:-$here/build}"
runs="${1:-3}"
[ $# -gt 0 ] && shift
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
loops="${SPACE4_LOAD:-$(( $(nproc 2>/dev/null || echo 2) * 2 ))}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test suite in $build: run scripts/build.sh first" >&2; exit 2; }

pids=()
stop_loops() { [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; }
trap stop_loops EXIT
for _ in $(seq "$loops"); do
  timeout 1800 sh -c 'while :; do :; done' &
  pids+=($!)
done
sleep 10  # the loops' load builds up in the scheduler's average

failed=0
for run in $(seq "$runs"); do
  echo "run $run of $runs, $loops busy loops, load average $(cut -d' ' -f1 /proc/loadavg)"
  if ! ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" >"$build/test-under-load-$run.log" 2>&1; then
    failed=1
  fi
  grep -E 'tests passed|Total Test time' "$build/test-under-load-$run.log"
  sed -n '/The following tests FAILED/,$p' "$build/test-under-load-$run.log"
done
exit "$failed"
