#!/usr/bin/env bash
# Draws every data file of the game (pictures, icons, font, tunes, sound, and the figures the art
# tests read) twice, once with g++ and once with clang++, and compares the two byte for byte.
# The data must be a function of the sources alone: a generator that leans on something C++
# leaves to the compiler (the order in which the arguments of one call are evaluated, say) draws
# another picture under the other one.
#
#   scripts/sameart.sh
#
# The two builds go to build/art-g++ and build/art-clang++ (or $SPACE4_BUILD_DIR-art-...); they
# hold the generators and the data only. $SPACE4_JOBS sets the processors to use. Without clang
# the script says so and exits 0; SPACE4_ART_REQUIRED=1 makes that an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
base="${SPACE4_BUILD_DIR:+$SPACE4_BUILD_DIR-art}"
base="${base:-$here/build/art}"
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"

compilers=(g++ clang++)
for cxx in "${compilers[@]}"; do
  if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "sameart.sh: no $cxx; the data is not compared across compilers" >&2
    [ "${SPACE4_ART_REQUIRED:-0}" = 1 ] && exit 1
    exit 0
  fi
done

for cxx in "${compilers[@]}"; do
  build="$base-$cxx"
  CXX="$cxx" cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPACE4_TESTS=OFF \
    -DSPACE4_BENCH=OFF -DSPACE4_SDL=OFF -DSPACE4_TOOLS=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target space4_data space4_icons >/dev/null
done

first="$base-${compilers[0]}" second="$base-${compilers[1]}"
files=0 differ=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  if ! cmp -s "$first/$file" "$second/$file"; then
    echo "sameart.sh: $file differs between ${compilers[0]} and ${compilers[1]}" >&2
    differ=$((differ + 1))
  fi
done < <(cd "$first" && find data icons figures -type f -print0 | sort -z)
# A file that only the second compiler's build drew counts as a difference too.
only="$(diff <(cd "$first" && find data icons figures -type f | sort) <(cd "$second" && find data icons figures -type f | sort) || true)"
if [ -n "$only" ]; then
  echo "sameart.sh: the two builds drew different sets of files:" >&2
  echo "$only" >&2
  differ=$((differ + 1))
fi
if [ "$files" = 0 ]; then
  echo "sameart.sh: no data drawn in $first" >&2
  exit 1
fi
if [ "$differ" != 0 ]; then
  echo "sameart.sh: $differ of $files files differ" >&2
  exit 1
fi
echo "sameart.sh: all $files data files are the same under ${compilers[*]}" >&2
