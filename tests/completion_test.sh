#!/usr/bin/env bash
# The bash completions of kestra and kestra-view, typed in an interactive bash in a tmux pane:
# what the line reads after Tab, as a sysop sees it. Each case types a word, presses Tab, then
# types "|" to show where the cursor stands (so a space the completion added shows).
#
# Usage: completion_test.sh COMPLETIONS_DIR
# Exit status 0 on success, 1 on failure, 77 when tmux is missing (the test is skipped).
set -euo pipefail

completions=$1
command -v tmux >/dev/null || { echo "tmux is missing: skipped"; exit 77; }

scratch=$(mktemp -d)
socket="$scratch/tmux.socket"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work="$scratch/work"
mkdir -p "$work/out"
touch "$work/NEWUP.BBS" "$work/My Report.BBS"
printf '%s\n' "PS1='$ '" "source '$completions/kestra'" "source '$completions/kestra-view'" \
  "cd '$work'" >"$scratch/rc"

tmux -S "$socket" new-session -d -x 100 -y 5 \
  "env -i HOME='$scratch' TERM=xterm PATH='$PATH' INPUTRC=/dev/null bash --noprofile --rcfile '$scratch/rc' -i"

# The pane's last line that is not empty; nothing while the pane is still blank (bash has not
# drawn its first prompt yet), which is no failure under set -e.
prompt_line() { tmux -S "$socket" capture-pane -p | { grep -v '^$' || true; } | tail -n 1; }

# Waits up to 5 s for the line to read $1.
expect_line() {
  local expected=$1 line
  for _ in $(seq 50); do
    line=$(prompt_line)
    [[ $line == "$expected" ]] && return 0
    sleep 0.1
  done
  fail "after Tab the line reads '$line', expected '$expected'"
}

expect_line '$'
complete_case() {
  local typed=$1 expected=$2
  tmux -S "$socket" send-keys -l "$typed"
  tmux -S "$socket" send-keys Tab
  sleep 0.3
  tmux -S "$socket" send-keys -l '|'
  expect_line "\$ $expected|"
  tmux -S "$socket" send-keys C-u
  expect_line '$'
}

complete_case 'kestra-view --co' 'kestra-view --color='
complete_case 'kestra-view --color=al' 'kestra-view --color=always '
complete_case 'kestra-view --color=n' 'kestra-view --color=never '
complete_case 'kestra-view --ht' 'kestra-view --html '
complete_case 'kestra-view --bb' 'kestra-view --bbs-name '
complete_case 'kestra-view NEW' 'kestra-view NEWUP.BBS '
complete_case 'kestra-view My' 'kestra-view My\ Report.BBS '
complete_case 'kestra-view --png ou' 'kestra-view --png out/'
complete_case 'kestra --ch' 'kestra --check '
complete_case 'kestra --v' 'kestra --version '
complete_case 'kestra NEW' 'kestra NEW'
echo "completion: ok"
