#!/usr/bin/env bash
# Times a clean build of space4 (scripts/build.sh: configure and build) in a scratch folder, and
# prints the wall and CPU time beside the machine's load.
#
#   scripts/buildtime.sh [--cpus LIST] [--jobs N] [CMAKE_ARGS...]
#
# --cpus: run on those processors only (taskset's list, e.g. 0,1); --jobs: parallel jobs
# (default: one per processor it runs on). Further arguments go to the configure step.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cpus="" jobs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
pin=()
if [ -n "$cpus" ]; then
  pin=(taskset -c "$cpus")
  jobs="${jobs:-$("${pin[@]}" nproc)}"
fi
jobs="${jobs:-$(nproc)}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/space4-buildtime.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
start="$(date +%s.%N)"
/usr/bin/env time -f '%U %S' -o "$scratch/cpu" "${pin[@]}" \
  env SPACE4_BUILD_DIR="$scratch/build" SPACE4_JOBS="$jobs" SPACE4_BUILD_TYPE=Release \
  "$here/scripts/build.sh" "$@" >"$scratch/log" 2>&1 || { tail -20 "$scratch/log" >&2; exit 1; }
end="$(date +%s.%N)"
read -r user sys <"$scratch/cpu"
generator="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$scratch/build/CMakeCache.txt")"
printf 'clean build: %.1f s wall, %.0f s CPU, %s jobs%s, %s; load before %s, after %s\n' \
  "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" "$jobs" \
  "${cpus:+ on CPUs $cpus}" "$generator" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
