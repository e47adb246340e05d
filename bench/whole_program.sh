#!/bin/sh
# Whole-program runs of the real zephran and zepword in an 80x25 tmux pane,
# timed by polling capture-pane (see bench/whole_program.py and README.md).
#   bench/whole_program.sh <build dir> [tsv output]
# Prints a table of figures; each row also goes to the tsv file when given.
# A flow that cannot run prints n/a and the others go on.
build="${1:?usage: whole_program.sh <build dir> [tsv output]}"
tsv="$2"
here="$(dirname "$0")"
figures="startup_manager startup_zepword load_2mb_to_block_view end_to_last_page value_find_nowhere_2mb
load_genesis_to_block_view phrase_range_1_1000_genesis phrase_range_1_1000_genesis_printer dictionary_from_genesis spreadsheet_from_block
key_esc_block_view_to_menu key_pgdn_block_view"
missing=""
command -v python3 >/dev/null || missing="python3"
command -v tmux >/dev/null || missing="$missing tmux"
if [ -n "$missing" ]; then
  echo "whole_program: not installed:$missing; every figure is n/a" >&2
  [ -n "$tsv" ] && : > "$tsv"
  for f in $figures; do
    printf '%-28s  %12s ms\n' "$f" n/a
    [ -n "$tsv" ] && printf '%s\tn/a\tms\n' "$f" >> "$tsv"
  done
  exit 0
fi
exec python3 "$here/whole_program.py" "$build" ${tsv:+"$tsv"}
