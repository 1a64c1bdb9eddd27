#!/usr/bin/env bash
# Two kestra builds side by side on one BBS directory: bench/pair.sh OLD NEW DIR [ROUNDS]
#
# Runs OLD and NEW in turn, ROUNDS times each (default 15), in DIR without a terminal, after one
# round of each that is not counted (it warms the page cache), and prints each round's two wall
# times and their ratio, then the median of the ratios (new time / old time), and the median of
# the ratios of their CPU times (user and system). Pairing the runs
# round by round keeps the ratio meaningful on a machine whose speed drifts. Both are timed by
# kestra_measure (built in build-bench by bench/run.sh, or KESTRA_MEASURE), as bench/run.sh times
# kestra. Exits 1 when a run does not exit 0.
set -euo pipefail
export LC_ALL=C

[[ $# -ge 3 && $# -le 4 ]] || { echo "usage: bench/pair.sh OLD NEW DIR [ROUNDS]" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
dir=$3
rounds=${4:-15}
measure=${KESTRA_MEASURE:-$root/build-bench/bench/kestra_measure}
[[ -x $measure ]] || { echo "pair.sh: $measure not built: run bench/run.sh first" >&2; exit 2; }
result=$(mktemp)
trap 'rm -f "$result"' EXIT

# run KESTRA: one run in dir; prints its wall and CPU seconds.
run() {
  local secs status cpu
  "$measure" --chdir "$dir" --stdout /dev/null --result "$result" -- "$1" < /dev/null
  read -r secs _ status cpu < "$result"
  [[ $status == 0 ]] || { echo "pair.sh: $1 exited with status $status in $dir" >&2; exit 1; }
  echo "$secs $cpu"
}

run "$old" > /dev/null
run "$new" > /dev/null
ratios=()
cpu_ratios=()
for ((round = 1; round <= rounds; ++round)); do
  read -r a ac <<< "$(run "$old")"
  read -r b bc <<< "$(run "$new")"
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b / a }')
  ratios+=("$ratio")
  cpu_ratios+=("$(awk -v a="$ac" -v b="$bc" 'BEGIN { printf "%.4f", b / a }')")
  echo "round $round: old ${a}s (CPU ${ac}s), new ${b}s (CPU ${bc}s), new/old $ratio"
done
cpu=$(printf '%s\n' "${cpu_ratios[@]}" | sort -g |
  awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
printf '%s\n' "${ratios[@]}" | sort -g |
  awk -v dir="$dir" -v cpu="$cpu" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s: median new/old of %d rounds %.3f (from %.3f to %.3f), CPU %s\n", dir, NR, m, v[1], v[NR], cpu }'
