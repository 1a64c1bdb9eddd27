#!/usr/bin/env bash
# End-to-end: the built kestra on the shipped example BBS directory: kestra --check finds
# nothing to warn about and changes nothing; then a run as a nightly event runs it (output not
# a terminal, arguments given and ignored): exit status 0, nothing on standard output or
# error, the report with the expected uploads and no error log; then a failed run.
set -euo pipefail
kestra=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$examples"/. "$work"
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# kestra --check on the example: its figures, nothing to warn about, exit status 0, and the
# directory as it was, byte for byte and by modification time.
stat --format="%n %s %.9Y" . ./* > "$work.before"
md5sum ./* > "$work.sums"
check_status=0
"$kestra" --check > "$work.check" 2> "$work.check_err" < /dev/null || check_status=$?
[ "$check_status" = 0 ] || fail "--check: exit status $check_status: $(cat "$work.check")"
[ ! -s "$work.check_err" ] || fail "--check: standard error: $(cat "$work.check_err")"
# The example's calls are of 12/23/26; the report is dated with the day of the run.
report_date=$(date +%m-%d-%y)
calls_of_another_day="; no log's first or last call is of that day"
[ "$report_date" != 12-23-26 ] || calls_of_another_day=
expected_check=$(printf '%s\n' \
  'Left out: (Area 9) (Area 14)' \
  'Report: NEWUP.BBS' \
  "Log 1: ACTIVITY.001, $(wc -c < ACTIVITY.001) bytes, calls from 12/23/26 to 12/23/26" \
  "Log 2: ACTIVITY.002, $(wc -c < ACTIVITY.002) bytes, calls from 12/23/26 to 12/23/26" \
  'Uploads: 6 to list, 2 left out: 1 in (Area 9), 1 in (Area 14)' \
  "Report date: $report_date, the day of the run$calls_of_another_day" \
  'A run would write the report.')
[ "$(cat "$work.check")" = "$expected_check" ] || [ "$(date +%m-%d-%y)" != "$report_date" ] ||
  fail "--check printed: $(cat "$work.check")"
stat --format="%n %s %.9Y" . ./* | cmp -s - "$work.before" || fail "--check changed the directory"
md5sum -c --quiet "$work.sums" || fail "--check changed a file"
rm -f "$work.before" "$work.sums" "$work.check" "$work.check_err"

start=$(date +%s)
"$kestra" NIGHTLY argument >stdout.txt 2>stderr.txt </dev/null || fail "exit status $?"
[ $(( $(date +%s) - start )) -lt 5 ] || fail "the run paused without a terminal"
[ ! -s stdout.txt ] || fail "standard output is not empty"
[ ! -s stderr.txt ] || fail "standard error: $(cat stderr.txt)"
[ ! -e KESTRA.ERR ] || fail "KESTRA.ERR written: $(cat KESTRA.ERR)"

expected=$(printf '%s\n' \
  '@0A@ GAMES12.ZIP@0E@ was uploaded by @0A@JANE Q DOE@0E@.....thanks@0A@ JANE@0E@.' \
  '@0A@ ANSIART.ZIP@0E@ was uploaded by @0A@JANE Q DOE@0E@.....thanks@0A@ JANE@0E@.' \
  '@0A@ QMODEM.ZIP@0E@ was uploaded by @0A@BOB SMITH@0E@.....thanks@0A@ BOB@0E@.' \
  '@0A@ SUNSET.GIF@0E@ was uploaded by @0A@MARIA GARCIA@0E@.....thanks@0A@ MARIA@0E@.' \
  '@0A@ MODEMS.TXT@0E@ was uploaded by @0A@KEN (at) KENNY@0E@.....thanks@0A@ KEN@0E@.' \
  '@0A@ UTIL(at)2.ZIP@0E@ was uploaded by @0A@LINDA CHU@0E@.....thanks@0A@ LINDA@0E@.')
got=$(grep -a '^@0A@ ' NEWUP.BBS | tr -d '\r')
[ "$got" = "$expected" ] || fail "upload lines differ:"$'\n'"$got"
grep -aq 'A total of@0F@ 6 @0B@files have been uploaded today as of' NEWUP.BBS || fail "total"
[ "$(tail -c 9 NEWUP.BBS | od -An -c | tr -s ' ')" = " @ P A U S E @ \r \n" ] || fail "last line"
# A failed run: exit status 1, nothing on standard output, the reason on standard error and
# the entry in KESTRA.ERR.
mkdir failed && cd failed
printf '5\r\n' > kestra.exc
printf 'earlier entry\r\n' > KESTRA.ERR
status=0
"$kestra" >stdout.txt 2>stderr.txt </dev/null || status=$?
[ "$status" = 1 ] || fail "failed run: exit status $status"
[ ! -s stdout.txt ] || fail "failed run printed on standard output: $(cat stdout.txt)"
[ "$(cat stderr.txt)" = "kestra: KESTRA.DAT not found (cannot open 'KESTRA.DAT': No such file or directory)" ] ||
  fail "failed run's standard error: $(cat stderr.txt)"
entry=$(sed -n 2p KESTRA.ERR | tr -d '\r')
case "$entry" in
  [01][0-9]-[0-3][0-9]-[0-9][0-9]"      "*m*"KESTRA.DAT not found") ;;
  *) fail "error entry: $entry" ;;
esac
[ "$(sed -n 1p KESTRA.ERR)" = $'earlier entry\r' ] || fail "earlier entry changed"
[ "$(sed -n 3p KESTRA.ERR | tr -d '\r')" = "$(printf -- '-%.0s' $(seq 79))" ] || fail "rule line"
echo "example run: ok"
