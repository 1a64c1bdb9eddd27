#!/usr/bin/env bash
# `cmake --install` of a built tree to a scratch prefix: every file a sysop is pointed to is
# there, and the nightly-run examples name the kestra of that prefix, not another one.
#
# Usage: install_test.sh BUILD_DIR [EMULATOR...]  (the emulator runs a cross build's programs)
set -euo pipefail

build=$1
shift
emulator=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/the prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }

for path in bin/kestra bin/kestra-view share/man/man1/kestra.1.gz share/man/man1/kestra-view.1.gz \
            share/man/man5/kestra.5.gz share/bash-completion/completions/kestra \
            share/bash-completion/completions/kestra-view share/doc/kestra/README.md \
            share/doc/kestra/examples/bbs/KESTRA.DAT share/doc/kestra/examples/crontab \
            share/doc/kestra/examples/systemd/kestra.service \
            share/doc/kestra/examples/systemd/kestra.timer; do
  [[ -e "$prefix/$path" ]] || fail "the install lacks $path"
done
leftover=$(find "$prefix" -name '*.in')
[[ -z $leftover ]] || fail "templates installed: $leftover"
"${emulator[@]}" "$prefix/bin/kestra" --version | grep -q '^kestra ' || fail "the installed kestra does not run"

examples="$prefix/share/doc/kestra/examples"
unit_line=$(grep '^ExecStart=' "$examples/systemd/kestra.service")
[[ $unit_line == "ExecStart=$prefix/bin/kestra" ]] || fail "kestra.service: $unit_line"
cron_line=$(grep -v '^#' "$examples/crontab")
[[ $cron_line == "55 23 * * * cd /srv/bbs/kestra && $prefix/bin/kestra" ]] ||
  fail "crontab: $cron_line"
! grep -rq '@KESTRA_BINARY@\|/usr/bin/kestra' "$examples/crontab" "$examples/systemd" ||
  fail "an example names another kestra: $(grep -r '@KESTRA_BINARY@\|/usr/bin/kestra' "$examples")"

# The man pages read as pages: the section-5 page is found under its name.
if command -v man >/dev/null; then
  MANPATH="$prefix/share/man" man -w 5 kestra | grep -q 'man5/kestra.5.gz$' ||
    fail "man 5 kestra does not find the installed page"
fi
echo "install: ok ($prefix)"
