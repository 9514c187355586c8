#!/usr/bin/env bash
# Compares two builds of bench_opl2_speed on the game's tunes through chip + mixer, run against
# run: the two take turns, each pair gives a ratio before / after, and the median of the ratios is
# printed with the machine's load. The two must render the same output (the hash of every sample).
#   bench/opl2_speed_paired.sh BEFORE_BINARY AFTER_BINARY [PAIRS]
# A build of another revision for BEFORE: git archive REV | tar -x -C DIR, then configure DIR with
# -DSPACE4_PREBUILT_DATA=build/data and build its bench_opl2_speed target.
set -euo pipefail
before="$1" after="$2" pairs="${3:-7}"
ratios=()
for ((i = 0; i < pairs; ++i)); do
    b="$(taskset -c 2-14 "$before" --mixer-only)"
    a="$(taskset -c 2-14 "$after" --mixer-only)"
    bn="$(sed -E 's/.*: ([0-9.]+) ns.*/\1/' <<<"$b")" an="$(sed -E 's/.*: ([0-9.]+) ns.*/\1/' <<<"$a")"
    if [[ "${b##*output }" != "${a##*output }" ]]; then
        echo "the outputs differ: before ${b##*output }, after ${a##*output }" >&2
        exit 1
    fi
    ratios+=("$(awk -v b="$bn" -v a="$an" 'BEGIN { printf "%.3f", b / a }')")
    echo "pair $((i + 1)): before $bn ns, after $an ns per sample: ${ratios[-1]}x"
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
echo "median before / after: ${median}x  (load: $(uptime | sed 's/.*load average: //'))"
