#!/usr/bin/env bash
# A log that grows while kestra reads it, as on a board whose nodes are still writing: a log of
# just over one read block, a process appending one call per write for 3 seconds, and kestra
# started 50 ms after it, in a number of rounds. Each round fails on any sanitizer report and on
# a report that is not exactly the uploads of the log up to some point: the report must list the
# log's uploads in order, from the first, with none left out, and at least every upload whose
# line was whole before kestra started.
# Usage: growing_log_check.sh KESTRA [ROUNDS]
set -euo pipefail
kestra=$(realpath "$1")
rounds=${2:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (round $round): $*" >&2; exit 1; }

# Call number n: its header, one upload of F<n>.ZIP and the terminator.
call() {
  printf '08:14 CALLER %d DOE [ANYTOWN, USA] 12/23/26\r\n      * File [F%07d.ZIP] UPLOADED (Area 3)\r\n08:41 Time on 27 min, 33 remaining.\r\n' "$1" "$1"
}
# The uploads listed in a log, one name a line, in order.
uploads_in() { tr -d '\r' | sed -n 's/^      \* File \[\(F[0-9]*\.ZIP\)\] UPLOADED (Area 3)$/\1/p'; }

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
for round in $(seq "$rounds"); do
  dir=$work/$round
  mkdir "$dir"
  cd "$dir"
  printf 'NEWUP\r\n001\r\n' > KESTRA.DAT
  printf '99\r\n' > KESTRA.EXC
  awk 'BEGIN { printf "Wildcat! activity log, node 1\r\n"; size = 31
    for (n = 1; size < 525000; ++n) {
      c = sprintf("08:14 CALLER %d DOE [ANYTOWN, USA] 12/23/26\r\n      * File [F%07d.ZIP] UPLOADED (Area 3)\r\n08:41 Time on 27 min, 33 remaining.\r\n", n, n)
      printf "%s", c; size += length(c) } }' > ACTIVITY.001
  first=$(uploads_in < ACTIVITY.001 | wc -l)
  (
    exec 3>>ACTIVITY.001
    n=$((first + 1))
    until=$((SECONDS + 3))
    while [ "$SECONDS" -lt "$until" ]; do
      call "$n" >&3
      n=$((n + 1))
    done
  ) &
  appender=$!
  sleep 0.05
  before=$(stat -c %s ACTIVITY.001)
  status=0
  "$kestra" > stdout.txt 2> stderr.txt < /dev/null || status=$?
  wait "$appender"
  ! grep -q 'ThreadSanitizer' stderr.txt || fail "$(cat stderr.txt)"
  [ "$status" = 0 ] || fail "exit status $status: $(cat stderr.txt)"
  [ ! -e KESTRA.ERR ] || fail "KESTRA.ERR: $(cat KESTRA.ERR)"
  grep -a '^@0A@ ' NEWUP.BBS | tr -d '\r' | sed 's/^@0A@ \([^@]*\)@0E@.*/\1/' > reported.txt
  uploads_in < ACTIVITY.001 > logged.txt
  whole=$(head -c "$before" ACTIVITY.001 | uploads_in | wc -l)
  count=$(wc -l < reported.txt)
  [ "$count" -ge "$whole" ] || fail "$count uploads reported, $whole were in the log before the run"
  head -n "$count" logged.txt | cmp -s - reported.txt ||
    fail "the report is not the log's first $count uploads in order: $(head -n "$count" logged.txt | diff - reported.txt | head -5)"
  echo "growing log, round $round: $count uploads reported, $whole in the log before the run, $(wc -l < logged.txt) after"
done
