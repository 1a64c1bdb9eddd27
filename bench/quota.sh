#!/usr/bin/env bash
# Runs a command under a CPU quota of one processor, as a shared host or a container gives one
# (systemd's CPUQuota=100%, docker --cpus=1): bench/quota.sh COMMAND [ARG...]
#
# Makes (once) the cgroup kestra-bench-quota with a quota of 100 ms of processor time in every
# 100 ms, under cgroup v2 (cpu.max) or v1 (cpu.cfs_quota_us), moves this process into it and
# runs the command there with exec, so that a measuring parent sees the command itself. The
# command's affinity mask still shows every processor. Needs root; exits 77 when no cgroup
# with a CPU quota can be made.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: bench/quota.sh COMMAND [ARG...]" >&2; exit 2; }
name=kestra-bench-quota
if [[ -f /sys/fs/cgroup/cgroup.controllers ]]; then
  group=/sys/fs/cgroup/$name
  if [[ ! -d $group ]]; then
    grep -qw cpu /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null ||
      echo +cpu > /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null || exit 77
    mkdir "$group" 2>/dev/null || exit 77
  fi
  echo "100000 100000" > "$group/cpu.max" 2>/dev/null || exit 77
elif [[ -d /sys/fs/cgroup/cpu ]]; then
  group=/sys/fs/cgroup/cpu/$name
  [[ -d $group ]] || mkdir "$group" 2>/dev/null || exit 77
  echo 100000 > "$group/cpu.cfs_period_us" 2>/dev/null || exit 77
  echo 100000 > "$group/cpu.cfs_quota_us" 2>/dev/null || exit 77
else
  exit 77
fi
echo $$ > "$group/cgroup.procs" 2>/dev/null || exit 77
exec "$@"
