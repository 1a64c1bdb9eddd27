#!/usr/bin/env bash
# Whole-program benchmark of kestra, in one command: bench/run.sh
#
# Builds kestra and the bench tools, generates (or reuses) BBS directories under a scratch folder
# outside the repository, then on a warm page cache:
#   1. times kestra on four logs (standard output a file), each interleaved with kestra on one
#      processor (taskset -c 0), kestra under a CPU quota of one processor (bench/quota.sh, where a
#      cgroup can be made), `wc -l` and `grep -c UPLOADED` on the same log, and prints medians of
#      the wall and CPU times and their ratios: 1 GiB of usual calls,
#      1 GiB of short calls, 1 GiB of unkind lines, 1 GiB of upload-day calls (about a quarter
#      of the lines uploads; see bench/bbs_generator.h) and, as a stress figure, an upload-heavy
#      log of 4,000,000 uploads whose report is larger than the log;
#      after each log, what writing, flushing and putting in place a file of its report's size
#      takes alone; the floor is wc -l and that together. The targets: at most 2.0 CPU seconds
#      per wall second, a CPU time at most 1.3 times the one-processor run's, and under the quota
#      at most 1.25 times the one-processor run's wall time;
#   2. measures peak resident memory of kestra on a 10 MiB and on the 1 GiB log;
#   3. times kestra inside an 80 x 25 tmux pane (screen drawn) against the run without a terminal;
#   4. checks the report's total and upload lines against the generator's count, on the 10 MiB,
#      the 1 GiB, a five-log and a more-than-16,777,216-upload directory.
#
# Settings (environment): KESTRA_BENCH_DIR scratch folder (default /tmp/kestra-bench),
# KESTRA_BENCH_BUILD build folder (default build-bench in the repository), KESTRA_BENCH_RUNS
# rounds of the timing (default 7), KESTRA_BENCH_TMUX_RUNS rounds of the terminal timing
# (default 9). The figures are also written to results.txt in the scratch folder.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=${KESTRA_BENCH_DIR:-/tmp/kestra-bench}
build=${KESTRA_BENCH_BUILD:-$root/build-bench}
runs=${KESTRA_BENCH_RUNS:-7}
tmux_runs=${KESTRA_BENCH_TMUX_RUNS:-9}
case "$(realpath -m "$scratch")/" in
  "$root"/*) echo "run.sh: the scratch folder must be outside the repository" >&2; exit 1 ;;
esac
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
results=$scratch/results.txt
: > "$results"
say() { printf '%s\n' "$*" | tee -a "$results"; }
failures=0
fail() { say "FAIL: $*"; failures=$((failures + 1)); }

echo "== building kestra and the bench tools in $build"
cmake -S "$root" -B "$build" -DKESTRA_BENCH=ON > "$scratch/cmake.log"
cmake --build "$build" -j"$(nproc)" --target kestra kestra_bbsgen kestra_measure >> "$scratch/cmake.log"
kestra=$build/kestra
gen=$build/bench/kestra_bbsgen
measure=$build/bench/kestra_measure

# generate NAME OPTIONS...: the directory $scratch/NAME, reused while the generator's source and
# the options are the same; what the generator printed is kept in $scratch/NAME.gen.
generate() {
  local name=$1 dir=$scratch/$1 stamp
  shift
  stamp="$(cat "$root"/bench/bbs_generator.* "$root/bench/generate_bbs.cc" | sha1sum | cut -c1-40) $*"
  if [[ -f $dir.gen && "$(head -n 1 "$dir.gen")" == "$stamp" ]]; then
    echo "reusing $dir ($*)"
    return
  fi
  echo "generating $dir ($*)"
  rm -rf "$dir" "$dir.gen"
  "$gen" "$dir" "$@" > "$dir.gen.new"
  { echo "$stamp"; cat "$dir.gen.new"; } > "$dir.gen"
  rm "$dir.gen.new"
}
gen_value() { awk -v key="$2" '$1 == key { print $2 }' "$scratch/$1.gen"; }

# run_kestra NAME [WRAPPER...]: one run without a terminal, through the wrapper command when
# given (taskset, bench/quota.sh); sets secs, cpu and rss_kib.
run_kestra() {
  local dir=$scratch/$1 status
  shift
  rm -f "$dir/KESTRA.ERR"
  "$measure" --chdir "$dir" --stdout "$scratch/kestra.stdout" --result "$scratch/measure.txt" \
    -- "$@" "$kestra" < /dev/null
  read -r secs rss_kib status cpu < "$scratch/measure.txt"
  [[ $status == 0 ]] || fail "kestra in $1 exited with status $status"
  [[ ! -s $scratch/kestra.stdout ]] || fail "kestra in $1 printed on standard output"
  [[ ! -e $dir/KESTRA.ERR ]] || fail "kestra in $1 wrote KESTRA.ERR: $(tr -d '\r' < "$dir/KESTRA.ERR")"
}

# run_reference NAME EXPECTED COMMAND...: one run of a reference command on the log of NAME,
# whose output must be EXPECTED; sets secs. The output goes to a file: with /dev/null grep would
# stop at the first match.
run_reference() {
  local name=$1 expected=$2 status
  shift 2
  "$measure" --chdir "$scratch/$name" --stdout "$scratch/reference.stdout" \
    --result "$scratch/measure.txt" -- "$@"
  read -r secs rss_kib status cpu < "$scratch/measure.txt"
  [[ "$(cat "$scratch/reference.stdout")" == "$expected" ]] ||
    fail "$* printed $(cat "$scratch/reference.stdout"), not $expected"
}

# run_in_tmux NAME: one run in a fresh 80 x 25 tmux pane; sets secs.
tmux_socket=kestra-bench-$$
run_in_tmux() {
  local dir=$scratch/$1 capture=${2:-} status
  printf 'set -g status off\nset -g default-size 80x25\n' > "$scratch/tmux.conf"
  rm -f "$scratch/tmux-measure.txt" "$dir/KESTRA.ERR"
  tmux -L "$tmux_socket" -f "$scratch/tmux.conf" new-session -d -s bench -x 80 -y 25 \
    "stty size > $(printf %q "$scratch/pane-size.txt");
     exec $(printf '%q ' "$measure" --chdir "$dir" --result "$scratch/tmux-measure.txt" -- "$kestra")"
  if [[ -n $capture ]]; then
    sleep 2
    tmux -L "$tmux_socket" capture-pane -p -t bench > "$capture" 2> /dev/null || true
  fi
  while tmux -L "$tmux_socket" has-session -t bench 2> /dev/null; do sleep 0.05; done
  read -r secs rss_kib status cpu < "$scratch/tmux-measure.txt"
  [[ $status == 0 ]] || fail "kestra in tmux in $1 exited with status $status"
  [[ ! -e $dir/KESTRA.ERR ]] || fail "kestra in tmux in $1 wrote KESTRA.ERR"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# within LIMIT VALUE: true when VALUE <= LIMIT.
within() { awk -v limit="$1" -v value="$2" 'BEGIN { exit !(value <= limit) }'; }

# check_report NAME: the report's total and its upload lines against the generator's count.
check_report() {
  local report=$scratch/$1/DISPLAY/NEWUP.BBS expected total lines
  expected=$(gen_value "$1" uploads_reported)
  total=$(grep -a 'A total of@0F@ ' "$report" | sed -E 's/.*A total of@0F@ ([0-9]+) @0B@.*/\1/')
  lines=$(grep -ac '@0E@ was uploaded by @0A@' "$report" || true)
  if [[ $total == "$expected" && $lines == "$expected" ]]; then
    say "total check $1: generator wrote $expected reported uploads; report total $total, $lines upload lines: ok"
  else
    fail "total check $1: generator wrote $expected reported uploads; report total '$total', $lines upload lines"
  fi
}

echo "== generating BBS directories in $scratch"
generate tiny --size 4K --seed 4
generate small --size 10M --seed 1
generate big --size 1G --seed 1
generate multi --size 30M --logs 5 --seed 2
generate huge --uploads 16777300 --seed 3
generate short --size 1G --seed 1 --shape short
generate unkind --size 1G --seed 1 --shape unkind
generate uploads --size 1G --seed 1 --shape uploads
generate heavy --uploads 4000000 --seed 5
log=$scratch/big/ACTIVITY.1

say "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), Linux $(uname -r)"
say "references: $(wc --version | head -n 1), $(grep --version | head -n 1), LC_ALL=C"
say "1 GiB log: $(gen_value big log_bytes) bytes, $(gen_value big lines) lines," \
  "$(gen_value big uploads_reported) reported uploads"

# The quota runs, where a cgroup with a CPU quota can be made (root).
quota=no
if "$root/bench/quota.sh" true 2> /dev/null; then quota=yes; fi
say "runs under a quota of one processor: $quota"

echo "== warming the page cache"
cat "$scratch"/big/ACTIVITY.1 "$scratch"/small/ACTIVITY.1 > /dev/null
run_kestra big

# time_shape NAME LABEL SMALL: $runs interleaved rounds of kestra (by default, on one processor
# and under the quota), wc -l and grep -c UPLOADED on the log of NAME, medians, ratios and the
# targets (SMALL "small" where the report is small: there kestra must also beat grep -c);
# kestra's peak RSS of each round in shape_rss.
time_shape() {
  local name=$1 label=$2 small=${3:-} upload_lines k w g i
  upload_lines=$(($(gen_value "$name" uploads_reported) + $(gen_value "$name" uploads_excluded) +
    $(gen_value "$name" decoys)))
  echo "== timing: $runs rounds of kestra, wc -l, grep -c UPLOADED on the $label log"
  cat "$scratch/$name/ACTIVITY.1" > /dev/null
  local k_times=() w_times=() g_times=() k_cpus=() p_times=() p_cpus=() q_times=() q_cpus=()
  shape_rss=()
  for ((i = 1; i <= runs; i++)); do
    run_kestra "$name"
    k_times+=("$secs") k_cpus+=("$cpu") shape_rss+=("$rss_kib")
    run_kestra "$name" taskset -c 0
    p_times+=("$secs") p_cpus+=("$cpu")
    if [[ $quota == yes ]]; then
      run_kestra "$name" "$root/bench/quota.sh"
      q_times+=("$secs") q_cpus+=("$cpu")
    fi
    run_reference "$name" "$(gen_value "$name" lines) ACTIVITY.1" wc -l ACTIVITY.1
    w_times+=("$secs")
    run_reference "$name" "$upload_lines" grep -c UPLOADED ACTIVITY.1
    g_times+=("$secs")
    echo "round $i: kestra ${k_times[-1]}s (CPU ${k_cpus[-1]}s), on one processor ${p_times[-1]}s," \
      "wc -l ${w_times[-1]}s, grep -c UPLOADED ${g_times[-1]}s"
  done
  k=$(median "${k_times[@]}") w=$(median "${w_times[@]}") g=$(median "${g_times[@]}")
  local kc pt pc qt=- qc=-
  kc=$(median "${k_cpus[@]}") pt=$(median "${p_times[@]}") pc=$(median "${p_cpus[@]}")
  if [[ $quota == yes ]]; then qt=$(median "${q_times[@]}") qc=$(median "${q_cpus[@]}"); fi
  say "$label: wall / CPU seconds, medians of $runs: default ${k} / ${kc}, one processor" \
    "${pt} / ${pc}, quota of one processor ${qt} / ${qc}"
  say "$label: CPU per wall second $(ratio "$kc" "$k") (target <= 2.0); CPU against one" \
    "processor's $(ratio "$kc" "$pc") (target <= 1.3)$([[ $quota == yes ]] &&
      echo "; quota against one processor's wall $(ratio "$qt" "$pt") (target <= 1.25)")"
  within 2.0 "$(ratio "$kc" "$k")" || fail "$label: more than 2 CPU seconds per wall second"
  within 1.3 "$(ratio "$kc" "$pc")" || fail "$label: more than 1.3 times the CPU of one processor"
  if [[ $quota == yes ]]; then
    within 1.25 "$(ratio "$qt" "$pt")" ||
      fail "$label: under the quota more than 1.25 times the one-processor run"
  fi
  say "$label log ($(gen_value "$name" log_bytes) bytes, $(gen_value "$name" lines) lines," \
    "$(gen_value "$name" uploads_reported) reported uploads), median of $runs: kestra ${k}s," \
    "wc -l ${w}s, grep -c UPLOADED ${g}s"
  check_report "$name"
  time_report_alone "$name" "$label" "$w" "$g"
  local floor
  floor=$(awk -v w="$w" -v f="$alone" 'BEGIN { printf "%.3f", w + f }')
  say "$label: the floor (wc -l and the report alone) ${floor}s; ratio kestra/floor" \
    "$(ratio "$k" "$floor"), one processor/floor $(ratio "$pt" "$floor"); kestra/grep" \
    "$(ratio "$k" "$g")" \
    "$([[ $small == small ]] && echo "(target <= 1.0)" || echo "(no target: a large report)")"
  if [[ $small == small ]]; then
    within 1.0 "$(ratio "$k" "$g")" || fail "$label: kestra takes longer than grep -c UPLOADED"
  fi
}

# time_report_alone NAME LABEL WC GREP: $runs rounds of what putting the report of NAME in place
# takes alone, without reading a log: writing as many bytes in 256 KiB blocks beside it,
# flushing them to the disk and renaming the file over a copy of the report (whose blocks the
# rename frees, as kestra's frees the last report's), a few shell commands' starts included.
time_report_alone() {
  local name=$1 label=$2 w=$3 g=$4 dir=$scratch/$1/DISPLAY bytes f i
  bytes=$(stat -c %s "$dir/NEWUP.BBS")
  local f_times=()
  for ((i = 1; i <= runs; i++)); do
    cp "$dir/NEWUP.BBS" "$dir/alone.old"
    sync "$dir/alone.old"
    "$measure" --chdir "$dir" --result "$scratch/measure.txt" -- sh -c \
      "dd if=/dev/zero of=alone.new bs=256K count=$bytes iflag=count_bytes status=none &&
       sync alone.new && mv alone.new alone.old"
    read -r secs rss_kib status cpu < "$scratch/measure.txt"
    [[ $status == 0 ]] || fail "putting a file of the $label report's size in place failed"
    f_times+=("$secs")
  done
  rm -f "$dir/alone.old"
  f=$(median "${f_times[@]}")
  alone=$f
  say "$label: the report alone ($bytes bytes written, flushed, renamed over the last), median" \
    "of $runs: ${f}s, $(ratio "$f" "$w") times wc -l, $(ratio "$f" "$g") times grep -c UPLOADED"
}

time_shape big "1 GiB usual" small
big_rss=("${shape_rss[@]}")
time_shape short "1 GiB short-call" small
time_shape unkind "1 GiB unkind" small
time_shape uploads "1 GiB upload-day"
time_shape heavy "upload-heavy stress"
rm -f "$scratch/heavy/DISPLAY/NEWUP.BBS"

echo "== peak resident memory"
small_rss=()
for ((i = 1; i <= 3; i++)); do
  run_kestra small
  small_rss+=("$rss_kib")
done
check_report small
s_rss=$(printf '%s\n' "${small_rss[@]}" | sort -n | tail -n 1)
b_rss=$(printf '%s\n' "${big_rss[@]}" | sort -n | tail -n 1)
say "peak RSS (largest of the runs): 10 MiB log ${s_rss} KiB, 1 GiB log ${b_rss} KiB," \
  "difference $((b_rss - s_rss)) KiB (targets: difference within 1024 KiB, both under 8192 KiB)"
((b_rss - s_rss <= 1024 && s_rss - b_rss <= 1024)) || fail "peak RSS differs by more than 1 MiB"
((b_rss < 8192 && s_rss < 8192)) || fail "peak RSS is 8 MiB or more"

echo "== screen drawn in an 80 x 25 tmux pane"
t_quiet=() t_tmux=() z_quiet=() z_tmux=()
for ((i = 1; i <= tmux_runs; i++)); do
  run_kestra tiny
  z_quiet+=("$secs")
  run_in_tmux tiny
  z_tmux+=("$secs")
  run_kestra big
  t_quiet+=("$secs")
  if ((i == 1)); then run_in_tmux big "$scratch/tmux-screen.txt"; else run_in_tmux big; fi
  t_tmux+=("$secs")
  echo "round $i: 1 GiB without terminal ${t_quiet[-1]}s, in tmux ${t_tmux[-1]}s;" \
    "4 KiB without ${z_quiet[-1]}s, in tmux ${z_tmux[-1]}s"
done
say "pane size seen by kestra: $(cat "$scratch/pane-size.txt") (rows columns)"
q=$(median "${t_quiet[@]}") t=$(median "${t_tmux[@]}")
zq=$(median "${z_quiet[@]}") zt=$(median "${z_tmux[@]}")
fixed=$(awk -v a="$zt" -v b="$zq" 'BEGIN { printf "%.3f", a - b }')
say "1 GiB log, median of $tmux_runs: without terminal ${q}s, in tmux ${t}s (closing window included)"
say "4 KiB log, median of $tmux_runs: without terminal ${zq}s, in tmux ${zt}s: fixed cost of the" \
  "terminal run (closing pauses and painting) ${fixed}s"
# The closing window pauses more than 3 s and then more than 2 s; a build without a screen
# (no pause on the 4 KiB run) has nothing to take off.
pause=$(awk -v f="$fixed" 'BEGIN { print (f >= 4.9) ? "5.0" : "0" }')
with_pause=$(awk -v t="$t" -v q="$q" -v p="$pause" 'BEGIN { printf "%.3f", (t - p) / q }')
with_fixed=$(awk -v t="$t" -v q="$q" -v f="$fixed" 'BEGIN { printf "%.3f", (t - f) / q }')
say "ratio tmux/no terminal, ${pause} s of closing pauses taken off: $with_pause (target <= 1.05)"
say "ratio tmux/no terminal, measured fixed cost ${fixed}s taken off: $with_fixed"
within 1.05 "$with_pause" || fail "the screen costs more than 5 %"
if [[ -s $scratch/tmux-screen.txt ]]; then
  say "pane 2 s into the first 1 GiB run (saved in $scratch/tmux-screen.txt):"
  grep -v '^ *$' "$scratch/tmux-screen.txt" | sed 's/^/  | /' | tee -a "$results"
fi

echo "== totals of five logs and of more than 16,777,216 uploads"
run_kestra multi
check_report multi
run_kestra huge
say "more than 16,777,216 uploads: $(gen_value huge log_bytes) bytes of log, kestra ${secs}s," \
  "peak RSS ${rss_kib} KiB"
check_report huge
rm -f "$scratch/huge/DISPLAY/NEWUP.BBS"

if ((failures > 0)); then
  say "$failures check(s) failed; figures in $results"
  exit 1
fi
say "all checks passed; figures in $results"
