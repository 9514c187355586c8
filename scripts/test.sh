#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build and its tests, the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh), the
# browser build's tests in headless Chromium (scripts/web.sh test), a short run of every fuzz
# target (scripts/fuzz.sh), the Debian package: built, unpacked, played headless and validated
# (scripts/package.sh --check), the data drawn by two compilers, compared (scripts/sameart.sh),
# and the Windows build's tests under Wine (scripts/windows.sh test). A stage whose tools cannot
# be had says so and is skipped.
#
# The normal build comes first, since every other stage takes its data; the other stages then
# run side by side, sharing the processors, or one after another on a small machine (fewer than
# 6 processors, or about a GiB of free memory for each compiler less). Each stage writes its
# output to build/test-logs/STAGE.log (or $SPACE4_BUILD_DIR/test-logs), printed as one block
# when the stage ends; at the end a table of the stages, the log of the first that failed, and an
# exit status that is not 0 when any did.
#
# SPACE4_SANITIZE_TESTS=0 leaves the sanitizer build out; SPACE4_WEB_TESTS=0 leaves the browser
# out; SPACE4_FUZZ_SECONDS sets how long each fuzz target runs (default 20; 0 leaves them out);
# SPACE4_PACKAGE_TEST=0 leaves out the Debian package's build and check; SPACE4_ART_TEST=0 the
# comparison of the data drawn by g++ and by clang++ (scripts/sameart.sh); SPACE4_WINDOWS_TESTS=0
# the Windows build and its tests. SPACE4_FORMAT_CHECK=0 leaves out the check that the C++
# sources are in the format of .clang-format (scripts/format.sh --check). SPACE4_JOBS sets the
# number of processors to use (default: all).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SPACE4_BUILD_DIR:-$here/build}"
logs="$build/test-logs"

"$here/scripts/setup.sh"

cores="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
free_gib="$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null || echo 0)"
budget="$cores"
[ "$free_gib" -gt 0 ] && [ "$free_gib" -lt "$budget" ] && budget="$free_gib"
[ "$budget" -lt 1 ] && budget=1
side_by_side=0
[ "$budget" -ge 6 ] && side_by_side=1

mkdir -p "$logs"
rm -f "$logs"/*.log
declare -A pid_of=() name_of=() started=() status_of=() took=()
order=()

# Beside each other, the stages compile at a lower priority than the tests run: a test that
# meets the real clock (a window, a browser) keeps its pace while the compilers wait. The
# sanitizer's build is the longest road to the end and comes first among them; the fuzz runs and
# the package's build and check meet no clock and wait for everyone else.
low=()
critical=()
if [ "$side_by_side" = 1 ]; then
  export SPACE4_BUILD_NICENESS=10
  critical=(env SPACE4_BUILD_NICENESS=5)
  low=(nice -n 15)
fi
# The processors a stage may use when it runs beside the others: `weight` fifths of the budget.
share() { local n=$((budget * $1 / 5)); [ "$n" -lt 1 ] && n=1; echo "$n"; }

start() {  # NAME JOBS COMMAND...
  local name="$1" jobs="$2"; shift 2
  order+=("$name")
  started[$name]=$SECONDS
  ( export SPACE4_JOBS="$jobs"; exec "$@" ) >"$logs/$name.log" 2>&1 </dev/null &
  pid_of[$name]=$!
  name_of[$!]="$name"
}

# Waits for the next stage to end and prints its log as one block.
finish_one() {
  local pid rc=0
  wait -n -p pid "${pid_of[@]}" || rc=$?
  local name="${name_of[$pid]}"
  unset "pid_of[$name]"
  took[$name]=$((SECONDS - started[$name]))
  # What each script says when it cannot run and skips its stage.
  local said=""
  case "$name" in
    web) said='^web tests: SKIPPED' ;;
    fuzz) said='^fuzz.sh: .*the fuzz runs are skipped' ;;
    package) said='^package.sh: .*the package is not built' ;;
    art) said='^sameart.sh: no .*; the data is not compared' ;;
    windows) said='^windows tests: SKIPPED' ;;
  esac
  local skip=""
  [ -n "$said" ] && skip="$(grep -m1 -E "$said" "$logs/$name.log" || true)"
  if [ "$rc" != 0 ]; then status_of[$name]="FAILED ($rc)"
  elif [ -n "$skip" ]; then status_of[$name]="skipped"
  else status_of[$name]="ok"; fi
  {
    echo "==== $name: ${status_of[$name]} after ${took[$name]} s (load $(cut -d' ' -f1 /proc/loadavg))"
    cat "$logs/$name.log"
    echo "==== end of $name"
  } >&2
}

finish_all() { while [ ${#pid_of[@]} -gt 0 ]; do finish_one; done; }

# Stages one after another, or all at once, as the machine allows.
run() {  # NAME WEIGHT COMMAND...
  local name="$1" weight="$2"; shift 2
  if [ "$side_by_side" = 1 ]; then
    start "$name" "$(share "$weight")" "$@"
  else
    start "$name" "$budget" "$@"
    finish_one
  fi
}

sanitize=0
[ "${SPACE4_SANITIZE_TESTS:-1}" != 0 ] && sanitize=1
start build "$budget" "$here/scripts/build.sh"
# The sanitizer build needs no data until its tests run: beside the others, it compiles from
# the start, at its lower priority, while the normal build makes the data. It is the longest
# stage, and has the largest share.
[ "$side_by_side" = 1 ] && [ "$sanitize" = 1 ] && start sanitize-build "$(share 3)" "${critical[@]}" "$here/scripts/sanitize.sh" --build-only
while [ -z "${status_of[build]:-}" ]; do finish_one; done
if [ "${status_of[build]}" = ok ]; then
  # Every later stage takes the normal build as it stands, and none builds it again.
  export SPACE4_DATA_READY=1
  run ctest 1 bash -c 'exec ctest --test-dir "$1" --output-on-failure -j"$SPACE4_JOBS"' ctest "$build"
  [ "${SPACE4_FORMAT_CHECK:-1}" != 0 ] && run format 1 "$here/scripts/format.sh" --check
  [ "$side_by_side" = 0 ] && [ "$sanitize" = 1 ] && run sanitize 2 "$here/scripts/sanitize.sh"
  [ "${SPACE4_WEB_TESTS:-1}" != 0 ] && run web 2 "$here/scripts/web.sh" test
  fuzz_seconds="${SPACE4_FUZZ_SECONDS:-20}"
  [ "$fuzz_seconds" != 0 ] && run fuzz 1 "${low[@]}" "$here/scripts/fuzz.sh" --time "$fuzz_seconds"
  [ "${SPACE4_PACKAGE_TEST:-1}" != 0 ] && run package 1 "${low[@]}" "$here/scripts/package.sh" --check
  [ "${SPACE4_ART_TEST:-1}" != 0 ] && run art 1 "${low[@]}" "$here/scripts/sameart.sh"
  [ "${SPACE4_WINDOWS_TESTS:-1}" != 0 ] && run windows 1 "$here/scripts/windows.sh" test
  # The sanitizer's tests once both builds are done, on every processor: they are the last
  # stage to end, and what runs beside them by then waits at a lower priority.
  pending=0
  [ "$side_by_side" = 1 ] && [ "$sanitize" = 1 ] && pending=1
  while [ ${#pid_of[@]} -gt 0 ] || [ "$pending" = 1 ]; do
    if [ "$pending" = 1 ] && [ -n "${status_of[sanitize-build]:-}" ]; then
      pending=0
      [ "${status_of[sanitize-build]}" = ok ] && start sanitize "$budget" "$here/scripts/sanitize.sh"
      continue
    fi
    finish_one
  done
fi
finish_all

failed=""
echo "test.sh: $budget processors, stages $([ "$side_by_side" = 1 ] && echo "side by side" || echo "one after another"):" >&2
for name in "${order[@]}"; do
  printf 'test.sh:   %-15s %-12s %4s s\n' "$name" "${status_of[$name]}" "${took[$name]}" >&2
  [ -z "$failed" ] && [ "${status_of[$name]}" != ok ] && [ "${status_of[$name]}" != skipped ] && failed="$name"
done
if [ -n "$failed" ]; then
  echo "test.sh: $failed FAILED; the end of its log ($logs/$failed.log):" >&2
  tail -n 80 "$logs/$failed.log" >&2
  exit 1
fi
echo "test.sh: all stages passed ($SECONDS s)" >&2
