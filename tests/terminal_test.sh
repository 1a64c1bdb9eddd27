#!/usr/bin/env bash
# End-to-end runs of the built kestra as a sysop sees them: in an 80 x 25 tmux pane (the
# progress screen, the closing window, the terminal given back as it was and then the summary
# or failure line, SIGTERM during the closing pause, terminals that cannot be used) and with
# standard output that is no terminal.
#
# Usage: terminal_test.sh CASE KESTRA CLOSING_SCREEN_CHECK
# Exit status 0 on success, 1 on failure, 77 when tmux is missing (the test is skipped).
set -euo pipefail

test_case=$1
kestra=$2
closing_check=$3

scratch=$(mktemp -d)
socket="$scratch/tmux.socket"
pipe_writer=
cleanup() {
  if command -v tmux > /dev/null; then tmux -S "$socket" kill-server 2> /dev/null || true; fi
  if [[ -n $pipe_writer ]]; then kill "$pipe_writer" 2> /dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($test_case): $*" >&2
  exit 1
}

# A BBS directory with one activity log holding one call with one upload; CR LF line ends.
bbs="$scratch/bbs"
mkdir "$bbs"
printf '* Areas left out of the report\r\n99\r\n\r\n' > "$bbs/KESTRA.EXC"
printf 'REPORT\r\n1\r\n' > "$bbs/KESTRA.DAT"
printf '%s\r\n' \
  '14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91' \
  '      * File [GAMES12.ZIP] UPLOADED (Area 3)' \
  'Read message 12 in area 1' \
  '15:01 Time on 27 min, 33 remaining.' > "$bbs/ACTIVITY.1"

expect_report() {
  [[ -s "$bbs/REPORT.BBS" ]] || fail "the run wrote no REPORT.BBS"
  grep -q 'GAMES12.ZIP' "$bbs/REPORT.BBS" || fail "REPORT.BBS does not list GAMES12.ZIP"
}

now_ms() { date +%s%3N; }

# ---- runs with standard output that is not a terminal ---------------------------------------

# The run must write nothing to standard output and skip the closing pauses (about 5 s).
expect_quick_and_silent() {
  local elapsed=$1 out_bytes=$2 err_file=$3 status=$4
  [[ $status -eq 0 ]] || fail "exit status $status, expected 0"
  [[ $out_bytes -eq 0 ]] || fail "$out_bytes bytes on standard output, expected none"
  [[ ! -s $err_file ]] || fail "unexpected standard error: $(head -c 300 "$err_file")"
  ((elapsed < 3000)) || fail "the run took ${elapsed} ms: the closing pauses were not skipped"
  expect_report
}

run_not_a_terminal() {
  local kind=$1 start status elapsed bytes
  start=$(now_ms)
  set +e
  if [[ $kind == file ]]; then
    (cd "$bbs" && "$kestra" > "$scratch/stdout" 2> "$scratch/stderr")
    status=$?
    bytes=$(wc -c < "$scratch/stdout")
  else
    bytes=$(cd "$bbs" && { "$kestra" 2> "$scratch/stderr"; echo $? > "$scratch/status"; } | wc -c)
    status=$(cat "$scratch/status")
  fi
  set -e
  elapsed=$(($(now_ms) - start))
  expect_quick_and_silent "$elapsed" "$bytes" "$scratch/stderr" "$status"
  echo "ok: standard output to a $kind got 0 bytes, exit status 0, ${elapsed} ms"
}

# ---- runs in a tmux pane -------------------------------------------------------------------

require_tmux() {
  if ! command -v tmux > /dev/null; then
    echo "SKIP ($test_case): tmux is not installed, so the terminal runs cannot be tested"
    exit 77
  fi
}

pane_columns=80
pane_rows=25

tmux_() { tmux -S "$socket" -f "$scratch/tmux.conf" "$@"; }

# Waits (up to 15 s) for a tmux wait-for channel.
wait_channel() {
  timeout 15 tmux -S "$socket" wait-for "$1" || fail "timed out waiting for '$1'"
}

pane_format() { tmux_ display-message -p -t kestra "$1"; }

capture() { tmux_ capture-pane -p -e -N -t kestra; }

# How start_pane runs kestra: in the pane's foreground (foreground), as a background job of a
# shell with job control in a pane where background output stops a job (background), or under
# timeout, which runs it in a process group of its own and sends SIGINT after 1 s (timeout).
pane_launch=foreground

# Starts a pane (80 x 25 unless set otherwise) whose shell prints a coloured text, then (on 'go') runs kestra with
# the given environment settings, records its process id and exit status, and stays open.
start_pane() {
  local terminal_type=$1
  shift
  cat > "$scratch/tmux.conf" << CONF
set -g status off
set -g default-terminal "$terminal_type"
CONF
  {
    echo 'cd "$1"'
    # Ctrl-C reaches the whole foreground group; like an interactive shell, this one lives on.
    echo 'trap : INT'
    # As after a command line: the cursor at the start of a fresh line (curses programs end
    # with a carriage return, so they give the cursor back at the start of its line).
    printf '%s\n' "printf '\\033[1;36mKESTRA terminal test\\033[0m\\r\\nthe shell was here \\033[44m  \\033[0m\\r\\n\$ kestra\\r\\n'"
    echo 'tmux wait-for -S ready'
    echo 'tmux wait-for go'
    # The shell's own report of a child ended by a signal ("Terminated") goes to /dev/null;
    # kestra keeps the pane as its standard error.
    echo 'exec 3>&2 2> /dev/null'
    case $pane_launch in
      foreground)
        echo "env $* sh -c 'echo \$\$ > \"\$1\"; exec \"\$2\" 2>&3 3>&-' sh \"\$2\" \"\$3\""
        ;;
      background)
        echo 'stty tostop'
        echo "bash -c 'set -m; env $* \"\$2\" 2>&3 3>&- & echo \$! > \"\$1\"; wait \$!' sh \"\$2\" \"\$3\""
        ;;
      timeout)
        echo "timeout -s INT 1 env $* sh -c 'echo \$\$ > \"\$1\"; exec \"\$2\" 2>&3 3>&-' sh \"\$2\" \"\$3\""
        ;;
    esac
    echo 'echo $? > "$4"'
    echo 'exec 2>&3 3>&-'
    echo 'tmux wait-for -S done'
    echo 'tmux wait-for finish'
  } > "$scratch/pane.sh"
  tmux_ new-session -d -s kestra -x "$pane_columns" -y "$pane_rows" \
    "sh '$scratch/pane.sh' '$bbs' '$scratch/pid' '$kestra' '$scratch/status'"
  wait_channel ready
  capture > "$scratch/before"
  # Everything the run sends to the terminal, to look back on once it has ended.
  tmux_ pipe-pane -t kestra "cat > '$scratch/terminal_output'"
  cursor_before=$(pane_format '#{cursor_x},#{cursor_y}')
}

# After the run: the normal screen is back, with its text, colours and cursor as before, and
# the given lines (what kestra printed once it had given the terminal back) where the cursor
# was, each wrapped at the pane's width, the cursor at the start of the line after them.
expect_terminal_given_back() {
  capture > "$scratch/after"
  local row=${cursor_before#*,} printed=$scratch/printed
  : > "$printed"
  local line
  for line in "$@"; do printf '%s\n' "$line" | fold -w "$pane_columns" >> "$printed"; done
  local count
  count=$(wc -l < "$printed")
  { head -n "$row" "$scratch/before"; cat "$printed"; tail -n +$((row + count + 1)) "$scratch/before"; } > "$scratch/expected"
  cmp -s "$scratch/expected" "$scratch/after" ||
    fail "the pane differs from before the run and the lines printed after it: $(diff "$scratch/expected" "$scratch/after" | head -20)"
  local cursor_after="0,$((row + count))"
  ((count > 0)) || cursor_after=$cursor_before
  [[ $(pane_format '#{cursor_x},#{cursor_y}') == "$cursor_after" ]] ||
    fail "cursor at $(pane_format '#{cursor_x},#{cursor_y}'), expected at $cursor_after (before the run at $cursor_before)"
  [[ $(pane_format '#{alternate_on}') == 0 ]] || fail "the alternate screen is still on"
  [[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
}

summary='kestra: 1 upload listed in REPORT.BBS'


# Polls the pane (up to 10 s) until its text contains the given string.
wait_for_text() {
  local deadline=$(($(now_ms) + 10000))
  until tmux_ capture-pane -p -t kestra | grep -qF -- "$1"; do
    (($(now_ms) < deadline)) || fail "the pane never showed '$1': $(tmux_ capture-pane -p -t kestra)"
    sleep 0.05
  done
}

run_closing_screen() {
  require_tmux
  local terminal_type=$1 size_arguments=()
  if [[ $pane_columns != 80 || $pane_rows != 25 ]]; then
    size_arguments=("$pane_rows" "$pane_columns")
  fi
  start_pane "$terminal_type"
  tmux_ wait-for -S go
  wait_for_text "Thank You For Using KESTRA"
  sleep 0.3  # let the whole frame arrive; the window stays for 2 s
  capture > "$scratch/closing"
  [[ $(pane_format '#{alternate_on}') == 1 ]] || fail "the closing window is not on the alternate screen"
  [[ $(pane_format '#{cursor_flag}') == 0 ]] || fail "the cursor is shown during the run"
  "$closing_check" "$scratch/closing" "${size_arguments[@]}" || fail "the pane does not show the model's closing screen"
  grep -q 'Thank You' "$scratch/terminal_output" || fail "the terminal output was not recorded"
  wait_channel done
  [[ $(cat "$scratch/status") == 0 ]] || fail "exit status $(cat "$scratch/status"), expected 0"
  expect_terminal_given_back "$summary"
  expect_report
  echo "ok: closing screen matches the model on $terminal_type, ${pane_columns} x ${pane_rows}; terminal given back, then '$summary'"
}

# Waits (up to 10 s) until all four phases are marked done: the run is in its first closing
# pause.
wait_for_phases_done() {
  local deadline=$(($(now_ms) + 10000))
  until [[ $(tmux_ capture-pane -p -t kestra | grep -c '(\*)') -eq 4 ]]; do
    (($(now_ms) < deadline)) || fail "the phases were never all marked done"
    sleep 0.05
  done
}

# The pane shrinks to 60 x 20 in the first closing pause and grows back to 80 x 25 while the
# closing window is shown: each time the screen is repainted whole at the new size.
run_resized() {
  require_tmux
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_for_phases_done
  tmux_ resize-window -t kestra -x 60 -y 20
  wait_for_text "Thank You For Using KESTRA"
  sleep 0.3
  capture > "$scratch/closing_small"
  "$closing_check" "$scratch/closing_small" 20 60 ||
    fail "after shrinking, the pane does not show the part of the closing screen that fits"
  tmux_ resize-window -t kestra -x 80 -y 25
  sleep 0.4
  capture > "$scratch/closing"
  "$closing_check" "$scratch/closing" ||
    fail "after growing back, the pane does not show the whole closing screen"
  wait_channel done
  [[ $(cat "$scratch/status") == 0 ]] || fail "exit status $(cat "$scratch/status"), expected 0"
  # The shell's screen was reflowed by the resizing itself, so only the modes are compared.
  [[ $(pane_format '#{alternate_on}') == 0 ]] || fail "the alternate screen is still on"
  [[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
  expect_report
  echo "ok: repainted after shrinking to 60 x 20 and growing back to 80 x 25"
}

# Stops the run in the pane with SIGTERM, SIGHUP or Ctrl-C (how), and sets expected_status to the exit
# status a shell shows for that stop.
stop_kestra() {
  if [[ $1 == SIGTERM ]]; then
    kill -TERM "$(cat "$scratch/pid")"
    expected_status=143
  elif [[ $1 == SIGHUP ]]; then
    kill -HUP "$(cat "$scratch/pid")"
    expected_status=129
  else
    tmux_ send-keys -t kestra C-c
    expected_status=130
  fi
}

# Stops the run in its first closing pause, once the report is in place: SIGTERM sent to
# kestra, SIGHUP, or Ctrl-C typed in the pane (SIGINT from the terminal driver, which must still
# reach the run's own handler). The pause ends at once and the run ends as finished: exit status 0,
# the summary line, nothing logged.
run_stopped() {
  local how=$1 expected_status
  require_tmux
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_for_phases_done
  local killed
  killed=$(now_ms)
  stop_kestra "$how"
  wait_channel done
  local took=$(($(now_ms) - killed))
  ! grep -q 'Thank You' "$scratch/terminal_output" ||
    fail "the closing window was shown after $how: the pause did not end"
  [[ $(cat "$scratch/status") == 0 ]] ||
    fail "exit status $(cat "$scratch/status"), expected 0 (the report was in place before $how)"
  expect_terminal_given_back "$summary"
  [[ ! -e $bbs/KESTRA.ERR ]] || fail "a stop after the report was logged: $(cat "$bbs/KESTRA.ERR")"
  expect_report
  echo "ok: $how in the closing pause ended it (${took} ms); exit status 0, then '$summary'"
}

# A report path of 84 characters: its label on the progress screen is shortened inside the
# window (its start, "...", the report's name), and the window's frame and the rows below it
# stay as painted.
run_long_label() {
  require_tmux
  local path='WILDCAT\NODES\SHARED\DISPLAY\BULLETINS\DAILY\UPLOADS\TODAY\ARCHIVE\NIGHTS\NEWUPLOADS'
  local label='Writing WILDCAT\NODES\SHARED\DISPL...\NEWUPLOADS.BBS'
  mkdir -p "$bbs/WILDCAT/NODES/SHARED/DISPLAY/BULLETINS/DAILY/UPLOADS/TODAY/ARCHIVE/NIGHTS"
  printf '%s\r\n1\r\n' "$path" > "$bbs/KESTRA.DAT"
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_for_phases_done
  capture_plain=$(tmux_ capture-pane -p -t kestra)
  local row15 row16 row17
  row15=$(sed -n 15p <<< "$capture_plain")
  row16=$(sed -n 16p <<< "$capture_plain")
  row17=$(sed -n 17p <<< "$capture_plain")
  local LC_ALL=C.UTF-8
  [[ ${row16:11:59} == "$label (*)   " ]] ||
    fail "row 16 inside the window is '${row16:11:59}', expected '$label (*)   '"
  [[ ${row16:0:11} == "${row15:0:11}" && ${row16:70} == "${row15:70}" ]] ||
    fail "row 16 outside the window differs from row 15: '$row16' against '$row15'"
  [[ $row17 != *BBS* && $row17 != *Writing* ]] || fail "the label reached row 17: '$row17'"
  wait_channel done
  [[ $(cat "$scratch/status") == 0 ]] || fail "exit status $(cat "$scratch/status"), expected 0"
  expect_terminal_given_back \
    "kestra: 1 upload listed in WILDCAT/NODES/SHARED/DISPLAY/BULLETINS/DAILY/UPLOADS/TODAY/ARCHIVE/NIGHTS/NEWUPLOADS.BBS"
  echo "ok: the label of an 84-character report path was shortened inside the window"
}

# TERM dumb, unknown or unset: nothing is drawn, nothing written, no pauses.
run_unusable_terminal() {
  require_tmux
  local setting
  for setting in TERM=dumb TERM=no-such-terminal "-u TERM"; do
    start_pane tmux-256color "$setting"
    local start elapsed
    start=$(now_ms)
    tmux_ wait-for -S go
    wait_channel done
    elapsed=$(($(now_ms) - start))
    [[ $(cat "$scratch/status") == 0 ]] || fail "$setting: exit status $(cat "$scratch/status")"
    expect_terminal_given_back "$summary"
    ((elapsed < 3000)) || fail "$setting: the run took ${elapsed} ms: the pauses were not skipped"
    expect_report
    echo "ok: with $setting nothing was drawn but the summary line, ${elapsed} ms"
    tmux_ wait-for -S finish
    tmux_ kill-server 2> /dev/null || true
    rm -f "$bbs/REPORT.BBS"
  done
}

# SIGTERM while a large log is read and the new report written: the run ends by the signal, the
# terminal is given back, the earlier report is as it was with nothing left beside it, and
# KESTRA.ERR names the stop.
run_stopped_in_log() {
  require_tmux
  local line='      * File [GAMES12.ZIP] UPLOADED (Area 3)'
  # 4,000,000 uploads: the log takes a few tenths of a second, and the signal is sent as soon as
  # the new report has its first block, so that it comes while the log is being read and not
  # in the closing pause.
  { printf '14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91\r\n'
    head -n 4000000 < <(yes "$line"$'\r'); } > "$bbs/ACTIVITY.1"
  printf 'report of an earlier run\r\n' > "$bbs/REPORT.BBS"
  cp "$bbs/REPORT.BBS" "$scratch/earlier_report"
  start_pane tmux-256color
  local pid
  tmux_ wait-for -S go
  local deadline=$(($(now_ms) + 15000)) written=()
  until [[ -s ${written[0]:-} ]]; do
    (($(now_ms) < deadline)) || fail "the new report never grew past its header"
    sleep 0.001
    written=("$bbs"/REPORT.BBS.*)
  done
  pid=$(< "$scratch/pid")
  kill -TERM "$pid"
  wait_channel done
  [[ $(cat "$scratch/status") == 143 ]] ||
    fail "exit status $(cat "$scratch/status"), expected 143 (ended by SIGTERM)"
  expect_terminal_given_back 'kestra: KESTRA was stopped by SIGTERM'
  grep -q 'KESTRA was stopped by SIGTERM' "$bbs/KESTRA.ERR" || fail "KESTRA.ERR does not name the stop"
  expect_earlier_report_kept
  echo "ok: SIGTERM in the log ended the run; terminal given back; the earlier report kept"
}

# The report from before the run, byte for byte, and no temporary file beside it.
expect_earlier_report_kept() {
  cmp -s "$scratch/earlier_report" "$bbs/REPORT.BBS" || fail "the earlier report was changed"
  local beside
  beside=$(cd "$bbs" && ls -d REPORT.BBS.* 2> /dev/null || true)
  [[ -z $beside ]] || fail "left beside the report: $beside"
}

# Nothing of the screen reached the terminal: no alternate screen, no closing window.
expect_nothing_drawn() {
  ! grep -q $'\033\\[?1049h' "$scratch/terminal_output" ||
    fail "the run took over the terminal: $(od -c "$scratch/terminal_output" | head -5)"
  ! grep -q 'Thank You' "$scratch/terminal_output" || fail "the closing window was drawn"
}

# Started as a background job (kestra &) from a shell with job control, in a terminal that stops
# background jobs which write to it: the run draws nothing, is never stopped by SIGTTOU, skips
# the pauses and ends on its own.
run_in_background() {
  require_tmux
  pane_launch=background
  start_pane tmux-256color
  local start elapsed
  start=$(now_ms)
  tmux_ wait-for -S go
  wait_channel done
  elapsed=$(($(now_ms) - start))
  [[ $(cat "$scratch/status") == 0 ]] || fail "exit status $(cat "$scratch/status"), expected 0"
  ((elapsed < 3000)) || fail "the background run took ${elapsed} ms: the pauses were not skipped"
  expect_nothing_drawn
  expect_terminal_given_back
  expect_report
  echo "ok: a background run drew nothing and ended on its own in ${elapsed} ms"
}

# timeout -s INT 1 kestra: timeout puts the run in a process group of its own, so it runs without
# the screen; the log is a pipe nobody writes, and timeout's SIGINT after 1 s stops the run.
run_under_timeout() {
  require_tmux
  rm "$bbs/ACTIVITY.1"
  mkfifo "$bbs/ACTIVITY.1"
  pane_launch=timeout
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_channel done
  [[ $(cat "$scratch/status") == 124 ]] ||
    fail "exit status $(cat "$scratch/status"), expected 124 (the command timed out)"
  grep -q 'KESTRA was stopped by SIGINT' "$bbs/KESTRA.ERR" || fail "KESTRA.ERR does not name the stop"
  expect_nothing_drawn
  expect_terminal_given_back 'kestra: KESTRA was stopped by SIGINT'
  [[ ! -e $bbs/REPORT.BBS ]] || fail "a stopped run wrote a report"
  echo "ok: under timeout the run drew nothing and SIGINT stopped it while it waited for its log"
}

# A log that never ends a line (a link to /dev/zero) or a pipe that gives one line and then
# nothing: while the run reads or waits, the screen shows the latest state (the log's label),
# and Ctrl-C or SIGTERM still stops it.
run_stopped_while_reading() {
  local log=$1 how
  require_tmux
  printf 'report of an earlier run\r\n' > "$bbs/REPORT.BBS"
  cp "$bbs/REPORT.BBS" "$scratch/earlier_report"
  rm "$bbs/ACTIVITY.1"
  if [[ $log == endless ]]; then
    ln -s /dev/zero "$bbs/ACTIVITY.1"
    how=Ctrl-C
  else
    mkfifo "$bbs/ACTIVITY.1"
    # The writer waits for kestra to open the pipe, gives one call header and stays silent.
    (exec 5> "$bbs/ACTIVITY.1"; printf '14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91\r\n' >&5
     exec sleep 60) &
    pipe_writer=$!
    how=SIGTERM
  fi
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_for_text "Reading ACTIVITY.1"
  local expected_status
  stop_kestra "$how"
  wait_channel done
  [[ $(cat "$scratch/status") == "$expected_status" ]] ||
    fail "exit status $(cat "$scratch/status"), expected $expected_status (ended by $how)"
  local signal=SIGTERM
  [[ $how == Ctrl-C ]] && signal=SIGINT
  expect_terminal_given_back "kestra: KESTRA was stopped by $signal"
  grep -q "KESTRA was stopped by $signal" "$bbs/KESTRA.ERR" || fail "KESTRA.ERR does not name the stop"
  expect_earlier_report_kept
  echo "ok: the screen showed the log's label while the run read a $log log; $how stopped it"
}

# A run whose report is in a directory, with two uploads: after the closing window, the
# summary names the count and the report as found on the host.
run_summary_line() {
  require_tmux
  mkdir "$bbs/display"
  printf 'DISPLAY\\NEWUP\r\n1\r\n' > "$bbs/KESTRA.DAT"
  printf '%s\r\n' \
    '16:02 BOB SMITH [DALLAS, TX] 08/15/91' \
    '      * File [QMODEM.ZIP] UPLOADED (Area 5)' \
    '16:30 Time on 28 min, 32 remaining.' >> "$bbs/ACTIVITY.1"
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_channel done
  [[ $(cat "$scratch/status") == 0 ]] || fail "exit status $(cat "$scratch/status"), expected 0"
  grep -q 'Thank You' "$scratch/terminal_output" || fail "the closing window was not shown"
  expect_terminal_given_back 'kestra: 2 uploads listed in display/NEWUP.BBS'
  [[ -s $bbs/display/NEWUP.BBS ]] || fail "no display/NEWUP.BBS"
  echo "ok: 'kestra: 2 uploads listed in display/NEWUP.BBS' after the terminal was given back"
}

# A failed run: the screen is given back, then the failure and its cause stay on it, the exit
# status is 1, and nothing is written to standard output.
run_failure_line() {
  require_tmux
  rm "$bbs/KESTRA.DAT"
  start_pane tmux-256color
  tmux_ wait-for -S go
  wait_channel done
  [[ $(cat "$scratch/status") == 1 ]] || fail "exit status $(cat "$scratch/status"), expected 1"
  expect_terminal_given_back \
    "kestra: KESTRA.DAT not found (cannot open 'KESTRA.DAT': No such file or directory)"
  grep -q 'KESTRA.DAT not found' "$bbs/KESTRA.ERR" || fail "KESTRA.ERR does not hold the failure"
  echo "ok: a failed run left its reason on the terminal, exit status 1"
}

case $test_case in
  closing-screen-16-colours) run_closing_screen tmux-256color ;;
  closing-screen-8-colours) run_closing_screen screen ;;
  closing-screen-small-terminal)
    pane_columns=60 pane_rows=20
    run_closing_screen tmux-256color
    ;;
  sigterm-in-closing-pause) run_stopped SIGTERM ;;
  ctrl-c-in-closing-pause) run_stopped Ctrl-C ;;
  sighup-in-closing-pause) run_stopped SIGHUP ;;
  sigterm-in-log) run_stopped_in_log ;;
  background-run) run_in_background ;;
  under-timeout) run_under_timeout ;;
  ctrl-c-in-endless-log) run_stopped_while_reading endless ;;
  sigterm-while-waiting-for-log) run_stopped_while_reading silent ;;
  resized-during-run) run_resized ;;
  unusable-terminal) run_unusable_terminal ;;
  summary-line) run_summary_line ;;
  long-label) run_long_label ;;
  failure-line) run_failure_line ;;
  not-a-terminal-file) run_not_a_terminal file ;;
  not-a-terminal-pipe) run_not_a_terminal pipe ;;
  *) fail "unknown case" ;;
esac
