#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz and runs each one for a
# bounded time from its seed corpus. Usage: fuzz/run.sh [seconds per target]
# (default 10). Findings land in build-fuzz/findings/<target>/ and make the
# script fail; new corpus entries stay in build-fuzz/corpus/<target>/ and
# are never written back to fuzz/corpus. ZEPHRAN_WERROR=ON (as CI sets it)
# makes every compiler warning an error.
#
# A longer run by hand:  fuzz/run.sh 600
# One target again:      build-fuzz/bin/fuzz_settings build-fuzz/corpus/fuzz_settings fuzz/corpus/fuzz_settings
# Replay a finding:      build-fuzz/bin/fuzz_settings build-fuzz/findings/fuzz_settings/crash-...
set -e
seconds=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build="$source_dir/build-fuzz"

mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DZEPHRAN_FUZZ=ON -DZEPHRAN_TESTS=OFF -DZEPHRAN_WERROR="${ZEPHRAN_WERROR:-OFF}" &&
       cmake --build "$build" -j"$(nproc)" --target fuzz_all; } >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "fuzz targets did not build"
  exit 1
fi

failed=""
for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  binary="$build/bin/$target"
  [ -x "$binary" ] || { echo "no binary for $target"; failed="$failed $target"; continue; }
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  log="$findings/log.txt"
  # -timeout: one input running longer than this counts as a hang.
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$work" "$corpus" >"$log" 2>&1; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, clean"
  else
    echo "$target: FINDING (see $log)"
    grep -E 'ERROR|SUMMARY|property failed|runtime error' "$log" | head -5
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing found problems in:$failed"
  exit 1
fi
