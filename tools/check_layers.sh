#!/bin/sh
# The include rule of docs/ARCHITECTURE.md: a file includes only headers of
# its own layer or of the layers below it, and the programs of the top layer
# do not include each other. Prints every include against the rule and exits
# 1 when there is one. Run from anywhere: tools/check_layers.sh [SOURCE_DIR]
#
#   0  platform                       the PC underneath
#   1  engine                         the rules; platform/ is all it may use
#   2  core                           the run's shared values
#   3  ui devices text cypher search  the workbench's screens and their
#      dictionary spreadsheet help    subsystems
#      startup
#   4  batch installer server         the programs (each on its own)
#   5  manager                        zephran itself: the menu manager, and
#                                     the dispatch to the programs
cd "${1:-$(dirname "$0")/..}" || exit 2
layer_of() {
  case "$1" in
    platform) echo 0 ;;
    engine) echo 1 ;;
    core) echo 2 ;;
    ui|devices|text|cypher|search|dictionary|spreadsheet|help|startup) echo 3 ;;
    batch|installer|server) echo 4 ;;
    manager) echo 5 ;;
    *) echo "" ;;
  esac
}
bad=0
for dir in */; do
  dir=${dir%/}
  case "$dir" in
    build*|tests|bench|fuzz|tools|data|docs|packaging|web|node_modules) continue ;;
  esac
  files=$(find "$dir" -name '*.cpp' -o -name '*.h' 2>/dev/null)
  [ -n "$files" ] || continue
  own=$(layer_of "$dir")
  if [ -z "$own" ]; then
    echo "check_layers: $dir/ is in no layer (add it to tools/check_layers.sh and docs/ARCHITECTURE.md)"
    bad=1
    continue
  fi
  for f in $files; do
    for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/.*/\1/p' "$f" | sort -u); do
      [ "$inc" = "$dir" ] && continue
      theirs=$(layer_of "$inc")
      [ -n "$theirs" ] || continue
      if [ "$theirs" -gt "$own" ] || { [ "$own" -eq 4 ] && [ "$theirs" -eq 4 ]; } ||
         { [ "$dir" = engine ] && [ "$inc" != platform ]; } ||
         { [ "$dir" = platform ]; }; then
        echo "check_layers: $f includes $inc/ (layer $theirs) from layer $own"
        bad=1
      fi
    done
  done
done
# The engine draws nothing: no curses anywhere in it.
if grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<n?cursesw?(/|\.h)' engine 2>/dev/null; then
  echo "check_layers: the files above of engine/ include curses"
  bad=1
fi
exit $bad
