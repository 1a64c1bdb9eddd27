#!/usr/bin/env bash
# KESTRA_SCAN_PATH through the built kestra: every path the processor runs is named by --version
# and gives the line-by-line path's report, byte for byte, on logs with the lines and bytes the
# paths tell apart; set but empty, it is as unset; a path it cannot run, and a name that is no
# path, are refused on standard error with exit status 2 before any file is touched.
set -euo pipefail
kestra=$(realpath "$1")
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The report with its time of day taken out: under a sanitizer the runs of the paths can take
# longer than a minute, and each report says when it was made.
untimed() { sed -E 's/ as of [0-9]{1,2}:[0-9]{2}[ap]m/ as of (time)/' "$1"; }

cp -r "$examples"/. "$work/bbs"
cd "$work/bbs"
# ACTIVITY.001 grown past two read blocks: the example calls, then calls with NULs, lone LFs and
# lone CRs, long lines and lines that only look like the ones that matter.
awk 'BEGIN { for (n = 1; n <= 30000; ++n) {
    printf "%02d:%02d CALLER %d [TOWN, ST] 12/23/26\r\n", n % 24, n % 60, n
    if (n % 7 == 0) printf "      * File [N%cUL%d.ZIP] UPLOADED (Area 3)\r\n", 0, n
    if (n % 11 == 0) printf "      * File [L\nF%d.ZIP] UPLOADED (Area 5)\r", n
    if (n % 13 == 0) printf "qqqq UPLOADED remaining./12\r\n"
    if (n % 17 == 0) { for (i = 0; i < 300; ++i) printf "long line %d ", i; printf "\r\n" }
    printf "      * File [F%d.ZIP] UPLOADED (Area %d)\r\n", n, n % 15
    if (n % 5 != 0) printf "%02d:%02d Time on 3 min, 7 remaining.\r\n", n % 24, n % 60 } }' \
  >> ACTIVITY.001
cd "$work"
runs=""
for path in line portable avx2 avx512; do
  rm -rf "$path"
  cp -r bbs "$path"
  status=0
  version=$(cd "$path" && KESTRA_SCAN_PATH=$path "$kestra" --version 2> "$work/err.txt") || status=$?
  if [ "$status" = 0 ]; then
    [ "$(sed -n 2p <<< "$version")" = "scan: $path" ] || fail "$path: --version printed $version"
    (cd "$path" && KESTRA_SCAN_PATH=$path "$kestra" < /dev/null > out.txt 2> err.txt) ||
      fail "$path: exit status $?"
    [ ! -s "$path/err.txt" ] || fail "$path: $(cat "$path/err.txt")"
    [ ! -e "$path/KESTRA.ERR" ] || fail "$path: KESTRA.ERR written"
    cmp <(untimed "$path/NEWUP.BBS") <(untimed line/NEWUP.BBS) ||
      fail "$path: the report differs from the line path's"
    runs="$runs $path"
  else
    [ "$status" = 2 ] || fail "$path refused with exit status $status"
    case "$(cat "$work/err.txt")" in
      "kestra: KESTRA_SCAN_PATH=$path: this processor cannot run that scan path (it runs line, portable"*) ;;
      *) fail "$path refused with: $(cat "$work/err.txt")" ;;
    esac
    before=$(ls -l --time-style=full-iso "$path")
    status=0
    (cd "$path" && KESTRA_SCAN_PATH=$path "$kestra" < /dev/null > /dev/null 2>&1) || status=$?
    [ "$status" = 2 ] || fail "$path: a run exited with status $status"
    [ "$before" = "$(ls -l --time-style=full-iso "$path")" ] || fail "$path: the refused run touched a file"
  fi
done
[ "$(grep -ac '@0E@ was uploaded by' line/NEWUP.BBS)" -gt 20000 ] || fail "too few uploads reported"
status=0
(cd line && KESTRA_SCAN_PATH=AVX2 "$kestra" --version > /dev/null 2> "$work/err.txt") || status=$?
[ "$status" = 2 ] || fail "a name that is no path: exit status $status"
[ "$(cat "$work/err.txt")" = "kestra: KESTRA_SCAN_PATH=AVX2: not a scan path (line, portable, avx2 or avx512)" ] ||
  fail "a name that is no path: $(cat "$work/err.txt")"
# A name with control bytes is shown with them as \xHH, as every other message shows them.
status=0
(cd line && KESTRA_SCAN_PATH=$'x\e]2;T\a' "$kestra" --version > /dev/null 2> "$work/err.txt") || status=$?
[ "$status" = 2 ] || fail "a name with control bytes: exit status $status"
[ "$(cat "$work/err.txt")" = 'kestra: KESTRA_SCAN_PATH=x\x1B]2;T\x07: not a scan path (line, portable, avx2 or avx512)' ] ||
  fail "a name with control bytes: $(cat -v "$work/err.txt")"
[ "$(cd line && "$kestra" --version | sed -n 2p)" != "scan: portable" ] ||
  fail "the portable path is not the fastest anywhere"
# Set but empty is as unset: the fastest path, for --version and for a run.
fastest=$(cd line && env -u KESTRA_SCAN_PATH "$kestra" --version)
[ "$(cd line && KESTRA_SCAN_PATH= "$kestra" --version)" = "$fastest" ] ||
  fail "an empty KESTRA_SCAN_PATH is not the fastest path"
rm -rf empty && cp -r bbs empty
(cd empty && KESTRA_SCAN_PATH= "$kestra" < /dev/null > out.txt 2> err.txt) ||
  fail "an empty KESTRA_SCAN_PATH: exit status $?: $(cat empty/err.txt)"
cmp <(untimed empty/NEWUP.BBS) <(untimed line/NEWUP.BBS) ||
  fail "an empty KESTRA_SCAN_PATH: the report differs from the line path's"
echo "scan paths: the same report on$runs"
