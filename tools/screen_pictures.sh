#!/bin/sh
# Makes the README's pictures of the screen from the real programs: starts
# zephran on a copy of a build's demo drive in an 80x25 tmux pane, works the
# menus with keys as a user would, captures the pane with its colours
# (capture-pane -e) and draws it with tools/screen_picture.py.
#   tools/screen_pictures.sh [build folder]      (default build-demo)
# docs/screen-block-view.png  the sample text in Block View, a block marked
# docs/screen-hebrew.png      Genesis in Hebrew under hebrew-standard, its
#                             first verse marked: 2701. Made only where
#                             make_bible_text is at hand (a test build's
#                             build/bin, or ZEPHRAN_MAKE_BIBLE_TEXT) with the
#                             bibledit-data package.
# ./setup.sh docs installs what it needs.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-demo}
maker=${ZEPHRAN_MAKE_BIBLE_TEXT:-$src/build/bin/make_bible_text}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPHRAN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target demo_drive >/dev/null

work=$(mktemp -d)
socket=zeppictures$$
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "screen_pictures: $*" >&2
  tmux -L "$socket" capture-pane -p -t zep >&2 2>/dev/null || true
  exit 1
}

wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    # The workbench drops the keys typed ahead of a screen it opens: the
    # next key waits until it is drawn and a little longer.
    if tmux -L "$socket" capture-pane -p -t zep | grep -qF -- "$1"; then sleep 0.4; return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  fail "waited in vain for \"$1\""
}

# Keys, each given time to be drawn before the next.
keys() {
  for key in "$@"; do
    tmux -L "$socket" send-keys -t zep "$key"
    sleep 0.15
  done
}

# Starts zephran on a fresh copy of the demo drive, with TEXT the file to
# add to its TEXT folder (or nothing).
start() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work/drive"
  cp -r "$build/demo" "$work/drive"
  [ -z "${1:-}" ] || cp "$1" "$work/drive/ZEPHRAN/TEXT/"
  tmux -L "$socket" -f /dev/null new-session -d -s zep -x 80 -y 25 \
    "cd '$work' && env -i HOME='$work' TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin \
     ZEPHRAN_DRIVES='C=$work/drive' '$build/bin/zephran'; sleep 60"
  wait_for "Select a Text File"
}

# Opens the text NAME from Select, "Select a Text File": Down to its line.
open_text() {
  keys Enter
  wait_for "Zephran File  Selection Menu"
  wait_for "$1"
  line=$(tmux -L "$socket" capture-pane -p -t zep | grep -n "│ $1" | cut -d: -f1)
  i=6
  while [ "$i" -lt "$line" ]; do keys Down; i=$((i + 1)); done
  keys Enter
  wait_for "[Block View Mode]"
}

picture() {
  sleep 0.5
  tmux -L "$socket" capture-pane -e -p -t zep >"$work/capture"
  /usr/bin/python3 "$src/tools/screen_picture.py" "$work/capture" "$src/docs/$1"
  echo "screen_pictures: docs/$1"
}

# The sample text, a block of four words marked from the first word.
start
open_text CODEXA.TXT
keys + Right Right Right
wait_for "[00001][00000"
picture screen-block-view.png

# Genesis in Hebrew: the Hebrew character set (Setup), the value set
# hebrew-standard (Cypher), the text, and its first seven words marked.
if [ -x "$maker" ] && "$maker" Gen >"$work/GENESIS.TXT" 2>/dev/null; then
  start "$work/GENESIS.TXT"
  keys Right Right Right Right
  wait_for "Set Text Character Set"
  keys Down Down Down Down Down Enter
  wait_for "CHARACTER SET MANAGEMENT"
  keys Down Enter
  wait_for "Character Set Change has Been Registered"
  keys Enter
  wait_for "Hebrew (Code Page 862)"
  keys Escape
  keys Left
  wait_for "Select a Value Set"
  keys Down Down Down Down Enter
  wait_for "SELECT A VALUE SET"
  keys Down Enter
  wait_for "Short Name = hebrew-standard"
  keys Enter Left Left Left
  wait_for "Select a Text File"
  open_text GENESIS.TXT
  keys + Right Right Right Right Right Right
  wait_for "[00001][00002701]"
  picture screen-hebrew.png
else
  echo "screen_pictures: docs/screen-hebrew.png left as it is (no make_bible_text or no bibledit-data)"
fi
