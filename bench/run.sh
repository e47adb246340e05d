#!/bin/sh
# Builds in Release and prints the figures: Google Benchmark runs of the
# workbench's inner loops on real texts, and whole-program runs in tmux.
#   bench/run.sh [benchmark filter regex]
# Texts come from Debian's bible-kjv package at run time:
#   genesis.txt  the Book of Genesis
#   kjv2mb.txt   the first 2 MB of the whole Bible
set -e
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPHRAN_BENCH=ON -DZEPHRAN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
texts="$PWD/$build/texts"
mkdir -p "$texts"
command -v bible >/dev/null || { echo "bench: install Debian's bible-kjv package" >&2; exit 1; }
[ -s "$texts/genesis.txt" ] || bible gen1:1-gen50:26 > "$texts/genesis.txt"
[ -s "$texts/kjv2mb.txt" ] || bible gen1:1-rev22:21 | head -c 2000000 > "$texts/kjv2mb.txt"
export ZEPHRAN_BENCH_TEXTS="$texts"
echo "== Google Benchmark =="
"$build/bin/zep_bench" --benchmark_filter="${1:-.}" --benchmark_counters_tabular=true
if [ -x bench/whole_program.sh ]; then
  echo
  echo "== Whole-program runs =="
  bench/whole_program.sh "$build"
fi
