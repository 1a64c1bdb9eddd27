#!/usr/bin/env bash
# Whether the report's write-behind thread pays: bench/write_behind_off.sh DIR... [-- ROUNDS]
#
# Builds kestra from this repository's HEAD with the report written on the run's own thread (the
# one line that turns the thread on changed, in a copy of the tree under a scratch folder), then
# pairs it round by round with the kestra of build-bench (bench/run.sh builds it) on each BBS
# directory given: bench/pair.sh prints the median of new (with the thread) / old (without).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dirs=()
rounds=15
while [[ $# -gt 0 ]]; do
  case "$1" in
    --) rounds=$2; shift 2 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
[[ ${#dirs[@]} -gt 0 ]] || { echo "usage: bench/write_behind_off.sh DIR... [-- ROUNDS]" >&2; exit 2; }
[[ -x $root/build-bench/kestra ]] || { echo "write_behind_off.sh: run bench/run.sh first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$root" archive HEAD | tar -x -C "$work"
writer=$work/src/textio/line_writer.cc
sed -i 's/writesBehind_ = platform::ProcessorsForThisProcess() >= 2;/writesBehind_ = false;/' "$writer"
grep -q 'writesBehind_ = false;' "$writer" ||
  { echo "write_behind_off.sh: the line that turns the thread on is not in $writer" >&2; exit 1; }
cmake -S "$work" -B "$work/build" -DBUILD_TESTING=OFF > /dev/null
cmake --build "$work/build" -j"$(nproc)" --target kestra > /dev/null
for dir in "${dirs[@]}"; do
  bash "$root/bench/pair.sh" "$work/build/kestra" "$root/build-bench/kestra" "$dir" "$rounds" | tail -n 1
done
