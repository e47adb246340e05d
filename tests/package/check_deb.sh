#!/bin/sh
# Builds the Debian package the README builds (Release, without the tests,
# stripped), installs it with dpkg, and starts `zephran` in an 80x25 tmux
# pane with a fresh HOME: the workbench's menu bar must appear, the user's
# Zephran home must be made with the data files, and the workbench must
# leave through its Exit menu. Then the package is removed again. Needs root
# (dpkg -i) and tmux.
#   tests/package/check_deb.sh [build folder]     (default build-package)
# A machine that already has a zephran package is left alone: the check says
# so and ends, since installing this build would replace the user's own.
set -eu

src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-package}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

installed=$(dpkg-query -W -f='${Status} ${Version}' zephran 2>/dev/null || true)
case "$installed" in
  *" installed "*)
    echo "check_deb: skipped: zephran ${installed##* } is installed on this machine, and the check would replace it"
    exit 0
    ;;
esac

log=$(mktemp)
run_logged() {
  "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "check_deb: failed: $*" >&2; exit 1; }
}
run_logged cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZEPHRAN_TESTS=OFF \
  -DZEPHRAN_WERROR="${ZEPHRAN_WERROR:-OFF}"
run_logged cmake --build "$build" -j"$(nproc)"
rm -f "$build"/zephran_*.deb
(cd "$build" && run_logged cpack -G DEB)
rm -f "$log"
deb=$(ls "$build"/zephran_*.deb)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --info "$deb" | sed -n '/Package:/,/Description:/p'

# Every program in the package, the installer's copies included, comes
# without its symbols and debugging information.
contents=$(mktemp -d)
dpkg-deb -x "$deb" "$contents"
unstripped=$(find "$contents" -type f -exec file {} + | grep ELF | grep -v ', stripped' | sed "s|$contents||" || true)
rm -rf "$contents"
if [ -n "$unstripped" ]; then
  echo "check_deb: programs in the package that are not stripped:" >&2
  echo "$unstripped" >&2
  exit 1
fi

socket=zepdeb$$
fail() {
  echo "check_deb: $*" >&2
  [ -n "${pane:-}" ] && tmux -L "$socket" capture-pane -p -t zep >&2 || true
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  $sudo dpkg -r zephran >/dev/null 2>&1 || true
  exit 1
}

$sudo dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"

man=/usr/share/man/man1
for f in /usr/bin/zephran /usr/bin/zepword /usr/bin/zepsetup /usr/share/zephran/ZEPHRAN.DAT \
         /usr/share/zephran/ZEPHRAN.HLP /usr/share/zephran/CODEXA.TXT \
         /usr/share/zephran/dist/SYSTEM/ZEPSETUP.EXE $man/zephran.1.gz $man/zepword.1.gz \
         $man/zepsetup.1.gz /usr/share/doc/zephran/copyright /usr/share/doc/zephran/changelog.gz \
         /usr/share/bash-completion/completions/zephran; do
  [ -e "$f" ] || fail "missing after install: $f"
done
# The changelog and the man pages are compressed as dpkg and man-db expect
# them: gzip -9 without the file's name or time inside (the header's flag
# byte 0, its time stamp 0, "best compression" 2), and the pages are the
# source's pages.
for f in /usr/share/doc/zephran/changelog.gz $man/zephran.1.gz $man/zepword.1.gz $man/zepsetup.1.gz; do
  gzip -t "$f" || fail "$f is not a gzip file"
  [ "$(od -A n -t x1 -j 3 -N 6 "$f" | tr -d ' ')" = 000000000002 ] ||
    fail "$f carries a name or a time stamp, or is not gzip -9 (gzip -9n)"
done
for page in zephran.1 zepword.1 zepsetup.1; do
  [ ! -e "$man/$page" ] || fail "$man/$page is installed uncompressed"
  gzip -dc "$man/$page.gz" | cmp -s - "$src/packaging/$page" || fail "$man/$page.gz is not packaging/$page"
done
dpkg-deb -f "$deb" Suggests | grep -qw bibledit-data || fail "the package does not suggest bibledit-data"
grep -q '^License: Apache-2.0$' /usr/share/doc/zephran/copyright || fail "the copyright file names no Apache-2.0 licence"
# The completion offers the subcommands and a subcommand's options.
words=$(bash -c '. /usr/share/bash-completion/completions/zephran
  COMP_WORDS=(zephran se); COMP_CWORD=1; _zephran; echo "${COMPREPLY[*]}"
  COMP_WORDS=(zephran search --ran); COMP_CWORD=2; _zephran; echo "${COMPREPLY[*]}"') ||
  fail "the bash completion does not load"
[ "$words" = "$(printf 'search serve\n--range')" ] || fail "the bash completion offers: $words"
[ "$(zephran --version)" = "zephran 1.11" ] || fail "zephran --version does not print the version"

home=$(mktemp -d)
pane=yes
tmux -L "$socket" -f /dev/null new-session -d -s zep -x 80 -y 25 \
  "env -i HOME=$home TERM=xterm-256color PATH=/usr/bin:/bin LANG=C.UTF-8 zephran; echo ZEPHRAN ENDED \$?; sleep 60"

wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    if tmux -L "$socket" capture-pane -p -t zep | grep -qF -- "$1"; then return 0; fi
    sleep 0.2
    i=$((i + 1))
  done
  return 1
}

wait_for "Display     Select    Search" || fail "the menu bar did not appear"
echo "menu bar shown"
[ -s "$home/ZEPHRAN/ZEPHRAN.DAT" ] || fail "the Zephran home got no cypher database"
[ "$(readlink -f /usr/bin/zepsetup)" = /usr/share/zephran/dist/SYSTEM/ZEPSETUP.EXE ] ||
  fail "zepsetup does not start from the SYSTEM diskette of the set"

# Exit menu: from the open Select pull-down, Left twice reaches Exit; its one
# entry and the confirmation end the workbench.
tmux -L "$socket" send-keys -t zep Left
sleep 0.3
tmux -L "$socket" send-keys -t zep Left
wait_for "Return to Main Menu" || fail "the Exit menu did not open"
tmux -L "$socket" send-keys -t zep Enter
sleep 0.5
if tmux -L "$socket" capture-pane -p -t zep | grep -q "YES - Proceed"; then
  tmux -L "$socket" send-keys -t zep Enter
fi
wait_for "ZEPHRAN ENDED 0" || fail "zephran did not end with exit code 0"
[ "$(stat -c %s "$home/ZEPHRAN/ZEPHRAN.CFG")" -eq 418 ] || fail "no 418-byte ZEPHRAN.CFG after the exit"
tmux -L "$socket" kill-server >/dev/null 2>&1 || true

# The installer of the package starts from the installed set as drive A:.
socket=zepdeb$$s
tmux -L "$socket" -f /dev/null new-session -d -s zep -x 80 -y 25 \
  "env -i HOME=$home TERM=xterm-256color PATH=/usr/bin:/bin LANG=C.UTF-8 \
   ZEPHRAN_DRIVES='A=/usr/share/zephran/dist/SYSTEM;C=$home' zepsetup; echo ZEPSETUP ENDED \$?; sleep 60"
wait_for "This Program Requires the Following:" || fail "zepsetup did not start from the installed set"
tmux -L "$socket" send-keys -t zep Enter
wait_for "SELECT SYSTEM CONFIGURATION:" || fail "the installer's menu did not appear"
tmux -L "$socket" send-keys -t zep Escape
wait_for "ZEPSETUP ENDED 0" || fail "zepsetup did not end with exit code 0"
echo "installer menu shown"
tmux -L "$socket" kill-server >/dev/null 2>&1 || true
rm -rf "$home"

$sudo dpkg -r zephran >/dev/null
echo "check_deb: package installs, runs and is removed again"
