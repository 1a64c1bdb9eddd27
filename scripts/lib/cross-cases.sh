# The cases scripts/ci-windows and scripts/ci-arm64 run both their builds on, and how they run
# them; sourced by both, with root set to the repository. A case is a function case_NAME that
# fills the directory given with a BBS's files.
#
# Every run is at one clock, 9:41pm on 23 December 2026, set with libfaketime (Debian's
# faketime): the report and KESTRA.ERR hold the minute of the run, and the two builds' files are
# compared byte for byte. The library is preloaded into the program (under Wine, into the Wine
# process that runs it; under QEMU, the ARM library into the emulated program); the wall clock
# alone is set, so that waits keep their lengths.

run_clock=(FAKETIME="@2026-12-23 21:41:00" FAKETIME_DONT_FAKE_MONOTONIC=1)
faketime_x86=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
faketime_arm64=/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1

# at_run_clock LIBRARY COMMAND...: runs the command with LIBRARY preloaded, at the run clock.
at_run_clock() {
  local library=$1
  shift
  env "${run_clock[@]}" LD_PRELOAD="$library" "$@"
}

# run_in DIR COMMAND...: runs the command in DIR, what it printed and its exit status beside the
# directory (DIR.stdout, DIR.stderr, DIR.status), so that only the files the run wrote are in it.
run_in() {
  local dir=$1 status=0
  shift
  (cd "$dir" && "$@" </dev/null >"$dir.stdout" 2>"$dir.stderr") || status=$?
  echo "$status" >"$dir.status"
}

case_example() { cp -r "$root"/examples/bbs/. "$1"; }
case_missing_exclusions() {
  printf 'earlier entry\r\n' >"$1/KESTRA.ERR"
  cp "$root"/examples/bbs/KESTRA.DAT "$1"
}
case_missing_log() { cp -r "$root"/examples/bbs/. "$1"; rm "$1/ACTIVITY.002"; }
case_lower_case_names() {
  cp -r "$root"/examples/bbs/. "$1"
  local file
  for file in "$1"/*; do mv "$file" "$(dirname "$file")/$(basename "$file" | tr A-Z a-z)"; done
}
# Failures keep their messages: the report's directory missing, a report that cannot be
# created, an error log that cannot be written, a log that is a directory.
case_missing_report_directory() {
  cp -r "$root"/examples/bbs/. "$1"
  { printf 'NODIR\\NEWUP\r\n'; tail -n +2 "$root"/examples/bbs/KESTRA.DAT; } >"$1/KESTRA.DAT"
}
case_report_cannot_be_created() { cp -r "$root"/examples/bbs/. "$1"; mkdir "$1/NEWUP.BBS"; }
case_error_log_cannot_be_written() { case_missing_report_directory "$1"; mkdir "$1/KESTRA.ERR"; }
case_log_is_a_directory() {
  cp -r "$root"/examples/bbs/. "$1"
  rm "$1/ACTIVITY.001"
  mkdir "$1/ACTIVITY.001"
}
# A report on a DOS drive mapped to a host directory (KESTRA_DRIVE_Q=drive-q).
case_mapped_drive() {
  cp -r "$root"/examples/bbs/. "$1"
  mkdir -p "$1/drive-q/DISPLAY"
  { printf 'Q:\\DISPLAY\\NEWUP\r\n'; tail -n +2 "$root"/examples/bbs/KESTRA.DAT; } >"$1/KESTRA.DAT"
}
# A log of 100,000 calls (about 24 MB) with uploads to listed and excluded areas, downloads and
# lines that only look like uploads.
case_large_log() {
  cp "$root"/examples/bbs/KESTRA.EXC "$1"
  printf 'NEWUP\r\n001\r\n' >"$1/KESTRA.DAT"
  awk 'BEGIN {
    for (i = 1; i <= 100000; i++) {
      printf "%02d:%02d CALLER %d OF TOWN%d [PLACE %d, USA] 12/23/26\r\n", i % 24, i % 60, i,
             i % 97, i % 13
      printf "      * File [U%07d.ZIP] UPLOADED (Area %d)\r\n", i, i % 17
      printf "      * File [D%07d.ZIP] DOWNLOADED (Area 3)\r\n", i
      if (i % 7 == 0) printf "      * File [X%07d.ZIP] UPLOADED (Area\r\n", i
      if (i % 11 == 0) printf "Read message [UPLOADED] %d\r\n", i
      printf "      * File [V%07d.TXT] UPLOADED (Area %d)\r\n", i, i % 5 + 1
      printf "%02d:%02d Time on %d min, 10 remaining.\r\n", i % 24, i % 60, i % 50
    }
  }' >"$1/ACTIVITY.001"
}
