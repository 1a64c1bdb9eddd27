#!/usr/bin/env bash
# The reports of two kestra builds, byte for byte, on bench/run.sh's directories:
#   bench/same_reports.sh OLD NEW [DIR...]
#
# Runs OLD and then NEW in each BBS directory (by default every directory bench/run.sh made under
# KESTRA_BENCH_DIR, default /tmp/kestra-bench), at one clock set with libfaketime (Debian's
# faketime: the report holds the minute of its run), and compares the two reports with cmp;
# NEW runs on every scan path the processor has (KESTRA_SCAN_PATH), on its default, on one
# processor (taskset -c 0) and on three. Prints "DIR: same" for each; exits 1 at the first
# difference.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: bench/same_reports.sh OLD NEW [DIR...]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
scratch=${KESTRA_BENCH_DIR:-/tmp/kestra-bench}
dirs=("$@")
if [[ ${#dirs[@]} -eq 0 ]]; then
  for name in tiny small big multi short unkind uploads heavy huge; do
    [[ -d $scratch/$name ]] && dirs+=("$scratch/$name")
  done
fi
library=/usr/lib/$(gcc -dumpmachine)/faketime/libfaketime.so.1
[[ -f $library ]] || { echo "same_reports.sh: no $library: install faketime" >&2; exit 2; }
at_clock() {
  env FAKETIME="@2026-12-23 21:41:00" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$library" "$@"
}
report_of() {  # DIR: the report's path, from the first line of KESTRA.DAT
  local base
  base=$(head -n 1 "$1/KESTRA.DAT" | tr -d '\r' | tr '\\' /)
  echo "$1/$base.BBS"
}
copy=$(mktemp)
trap 'rm -f "$copy"' EXIT
paths=("")
for path in portable avx2 avx512 line; do
  KESTRA_SCAN_PATH=$path "$new" --version > /dev/null 2>&1 && paths+=("$path")
done
for dir in "${dirs[@]}"; do
  (cd "$dir" && at_clock "$old" < /dev/null > /dev/null)
  cp "$(report_of "$dir")" "$copy"
  for path in "${paths[@]}"; do
    for processors in all 0 0-2; do
      wrap=()
      [[ $processors != all ]] && wrap=(taskset -c "$processors")
      (cd "$dir" && KESTRA_SCAN_PATH=$path at_clock "${wrap[@]}" "$new" < /dev/null > /dev/null)
      cmp "$copy" "$(report_of "$dir")" ||
        { echo "$dir: the reports differ (path '${path:-default}', processors $processors)"; exit 1; }
    done
  done
  echo "$dir: same (the default path and ${paths[*]:1}, on all processors, one and three)"
done
