#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side.
#
#   scripts/fuzz.sh [--time SECONDS | --runs N] [--workers N] [--build-only] [TARGET...]
#   scripts/fuzz.sh --merge [TARGET...]
#
# TARGET: pcx font mdi voc savegame keyscript recording (default: all), NAME:N for N processes on that
# one. --time: how long each runs (default 60); --runs: a fixed number of inputs instead;
# --workers: processes per target (libFuzzer's fork mode).
#
# The build goes to build/fuzz (or $SPACE4_BUILD_DIR-fuzz). Each target starts from its seeds,
# fuzz/corpus/<target>/ and fuzz/regressions/<target>/, and grows its corpus in
# <build>/corpus/<target>/. An input that crashes is kept in <build>/artifacts/<target>/: once
# the fault is fixed, copy it into fuzz/regressions/<target>/, where test_fuzzregress feeds it to
# the target on every build. --merge puts into fuzz/corpus/<target>/ the fewest inputs of the
# grown corpus that reach what the seeds do not (libFuzzer's merge; none over 8 kB), to be
# checked in.
#
# Needs clang with its libFuzzer runtime (Debian: clang, libclang-rt-14-dev). Without them the
# script says so and exits 0; SPACE4_FUZZ_REQUIRED=1 makes that an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SPACE4_BUILD_DIR:+$SPACE4_BUILD_DIR-fuzz}"
build="${build:-$here/build/fuzz}"
all_targets=(pcx font mdi voc savegame keyscript recording)

time_limit=60 runs="" workers=1 build_only=0 merge=0 targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_limit="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    --merge) merge=1; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# clang and libFuzzer present?
cxx="${SPACE4_FUZZ_CXX:-clang++}"
cc="${SPACE4_FUZZ_CC:-clang}"
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! command -v "$cxx" >/dev/null 2>&1 ||
   ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz.sh: no clang with libFuzzer ($cxx -fsanitize=fuzzer); the fuzz runs are skipped" >&2
  [ "${SPACE4_FUZZ_REQUIRED:-0}" = 1 ] && exit 1
  exit 0
fi

jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The normal build's data, when it has made it, is used rather than generated again.
main_data="${SPACE4_BUILD_DIR:-$here/build}/data"
data_args=()
[ -f "$main_data/space.fnt" ] && data_args=(-DSPACE4_PREBUILT_DATA="$main_data")
CC="$cc" CXX="$cxx" cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PROJECT_space4_INCLUDE="$here/fuzz/Enable.cmake" -DSPACE4_FUZZ=ON \
  -DSPACE4_TESTS=OFF -DSPACE4_BENCH=OFF -DSPACE4_SDL=OFF -DSPACE4_TOOLS=OFF "${data_args[@]}" >/dev/null
# NAME:N gives that target its own number of workers.
declare -A workers_of=()
names=()
for t in "${targets[@]}"; do
  name="${t%%:*}"
  case " ${all_targets[*]} " in *" $name "*) ;; *) echo "fuzz.sh: no target $name" >&2; exit 2 ;; esac
  names+=("$name")
  if [ "$t" != "$name" ]; then workers_of[$name]="${t#*:}"; else workers_of[$name]="$workers"; fi
done
targets=("${names[@]}")
targets_to_build=()
for t in "${targets[@]}"; do targets_to_build+=(--target "fuzz_$t"); done
cmake --build "$build" -j"$jobs" "${targets_to_build[@]}"
[ "$build_only" = 1 ] && exit 0

# The targets' scratch folders (a drive C:, a data folder) go here, and away at the end: a
# fuzzer's worker processes end without tidying up. In memory where the system has such a
# folder: several targets write a file for every input, and on a disk the truncation and
# write-back alone cost more than the input.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR="$(mktemp -d /dev/shm/space4-fuzz.XXXXXX)"
else
  export TMPDIR="$build/tmp"
  rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
fi
trap 'rm -rf "$probe" "$TMPDIR"' EXIT

write_seeds() {  # target folder
  rm -rf "$2"
  SPACE4_FUZZ_WRITE_SEEDS="$2" "$build/fuzz_$1" >/dev/null 2>&1
}

if [ "$merge" = 1 ]; then
  for t in "${targets[@]}"; do
    bin="$build/fuzz_$t" work="$build/merge/$t"
    rm -rf "$work" && mkdir -p "$work/kept"
    write_seeds "$t" "$work/seeds"
    # What the seeds reach first; then the corpus's inputs that reach more; the seeds' own
    # files are dropped again (they are made afresh on every run).
    "$bin" -merge=1 "$work/kept" "$work/seeds" >"$work/log" 2>&1
    ls "$work/kept" >"$work/from-seeds"
    grown=()
    for d in "$build/corpus/$t" "$here/fuzz/corpus/$t"; do [ -d "$d" ] && grown+=("$d"); done
    "$bin" -merge=1 "$work/kept" "${grown[@]}" >>"$work/log" 2>&1
    (cd "$work/kept" && xargs -r rm -f <"$work/from-seeds")
    find "$work/kept" -type f -size +8k -delete  # the big ones come from the data files anyway
    rm -rf "$here/fuzz/corpus/$t" && mkdir -p "$here/fuzz/corpus/$t"
    cp "$work/kept/"* "$here/fuzz/corpus/$t/" 2>/dev/null || true
    echo "fuzz $t: $(ls "$here/fuzz/corpus/$t" | wc -l) inputs in fuzz/corpus/$t"
  done
  exit 0
fi

# The longest input each target is given: a little over what its reader needs to reach every
# path (a font is 4,098 bytes and its texts, a saved game 1,538, the game's longest tune 7.8 kB).
max_len_of() {
  case "$1" in
    font) echo 4400 ;; mdi) echo 8192 ;; savegame) echo 2048 ;; keyscript) echo 2048 ;; recording) echo 2048 ;; *) echo 4096 ;;
  esac
}

# Each target in the background; the sanitizers stop at the first report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pids=()
for t in "${targets[@]}"; do
  bin="$build/fuzz_$t"
  corpus="$build/corpus/$t" seeds="$build/seeds/$t" artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  write_seeds "$t" "$seeds"
  dirs=("$corpus" "$seeds")
  for extra in "$here/fuzz/corpus/$t" "$here/fuzz/regressions/$t"; do
    [ -d "$extra" ] && dirs+=("$extra")
  done
  args=(-rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30 -print_final_stats=1
        -max_len="$(max_len_of "$t")" -artifact_prefix="$artifacts/")
  if [ -n "$runs" ]; then args+=(-runs="$runs"); else args+=(-max_total_time="$time_limit"); fi
  [ "${workers_of[$t]}" -gt 1 ] && args+=(-fork="${workers_of[$t]}")
  ( cd "$build" && exec "$bin" "${args[@]}" "${dirs[@]}" ) >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then status="ok"; else status="FAILED"; failed=1; fi
  log="$build/fuzz-$t.log"
  execs="$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1 || true)"
  [ -z "$execs" ] && execs="$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
  seconds="$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -Eo '[0-9]+ second' | grep -Eo '[0-9]+' || true)"
  [ -z "$seconds" ] && seconds="$(grep -Eo 'exiting: [0-9]+ time: [0-9]+s' "$log" | grep -Eo '[0-9]+s$' | tr -d s || true)"
  printf 'fuzz %-10s %-6s %12s inputs %6s s  (log: %s)\n' "$t" "$status" "${execs:-?}" "${seconds:-?}" "$log"
  if [ "$status" != ok ]; then
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error|CheckFailed|what\(\)' "$log" | head -12 >&2 || true
  fi
done
exit "$failed"
