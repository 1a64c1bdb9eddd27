#!/usr/bin/env bash
# Peak memory of kestra-view on long display files: bench/view_memory.sh
#
# Builds kestra-view (Release) in its own build folder, writes a 50 MB display file of report
# rows (colour codes, CR LF line ends, rows that wrap past 80 columns, a @PAUSE@ every so often)
# in a scratch folder, and prints the peak resident memory (GNU time's %M) of kestra-view
# writing it as plain text, in colour (--color=always), read from standard input, and as an
# HTML page, each to /dev/null; the aim is under 32 MB for each. Then the same, and the time
# taken, for --png pictures of display files of 62,500 rows (a picture 1,000,000 pixels high)
# and of 600,000 rows, written into the scratch folder and removed again; the aim is under
# 64 MiB (65,536 KB) for each.
#
# Settings (environment): KESTRA_BENCH_DIR scratch folder (default /tmp/kestra-bench),
# KESTRA_VIEW_BENCH_BUILD build folder (default build-view-bench in the repository),
# KESTRA_VIEW_BENCH_MB file size in megabytes (default 50).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=${KESTRA_BENCH_DIR:-/tmp/kestra-bench}
build=${KESTRA_VIEW_BENCH_BUILD:-$root/build-view-bench}
megabytes=${KESTRA_VIEW_BENCH_MB:-50}
mkdir -p "$scratch"
[ -x /usr/bin/time ] || { echo "view_memory.sh: needs GNU time (/usr/bin/time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$scratch/view-build.log" 2>&1
cmake --build "$build" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target kestra-view \
  >>"$scratch/view-build.log" 2>&1 || { cat "$scratch/view-build.log" >&2; exit 1; }
view=$build/src/view/kestra-view

file=$scratch/view-${megabytes}mb.bbs
bytes=$(( megabytes * 1000 * 1000 ))
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$bytes" ]; then
  python3 - "$file" "$bytes" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2])
rows = [
    b"@0A@ GAMES12.ZIP@0E@ was uploaded by @0A@JANE Q DOE@0E@.....thanks@0A@ JANE@0E@.\r\n",
    b"@0C@" + b"\xcd" * 79 + b"\r\n",
    b"@1F@ a row long enough to wrap past the eightieth column of the caller's screen, "
    b"@1A@and on into the next row\r\n",
    b"@0B@ These files were uploaded on 12-23-26 to: @0F@ @BBS@\r\n",
    b"@PAUSE@\r\n",
]
block = b"".join(rows)
with open(path, "wb") as out:
    written = 0
    while written + len(block) <= size:
        out.write(block)
        written += len(block)
    out.write(b" " * (size - written))
PY
fi

measure() {
  local name=$1
  shift
  /usr/bin/time -o "$scratch/view-time.txt" -f %M "$@" >/dev/null 2>&1
  local peak
  peak=$(tail -1 "$scratch/view-time.txt")
  printf '%-28s %8s KB peak resident\n' "$name" "$peak"
}
echo "kestra-view on $(stat -c %s "$file") bytes ($file):"
measure "plain text" "$view" "$file"
measure "--color=always" "$view" --color=always "$file"
measure "standard input" sh -c '"$0" - < "$1"' "$view" "$file"
measure "--html" "$view" --html "$file"

# A display file of rows report rows, each in two colours and shorter than the screen.
rows_file() {
  local path=$scratch/view-$1-rows.bbs
  [ -f "$path" ] || awk -v rows="$1" 'BEGIN {
    for (i = 0; i < rows; i++)
      printf "@0A@ F%07d.ZIP@0E@ was uploaded by @0B@JANE Q DOE@0E@.....thanks@0A@ JANE@0E@.\r\n", i
  }' >"$path"
  echo "$path"
}
for rows in 62500 600000; do
  input=$(rows_file "$rows")
  start=$(date +%s.%N)
  measure "--png, $rows rows" "$view" --png "$scratch/view.png" "$input"
  end=$(date +%s.%N)
  printf '%-28s %8.1f s, picture %s bytes\n' "" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
    "$(stat -c %s "$scratch/view.png")"
  rm -f "$scratch/view.png"
done
