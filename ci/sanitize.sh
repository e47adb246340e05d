#!/bin/sh
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# configures build-asan (Debug, which builds fastest) with -DZEPHRAN_SANITIZE=ON,
# builds everything and runs
# ctest. The end-to-end tests (label e2e: real binaries in tmux) are
# left out: they run unsanitized in the normal build. Any memory error or
# undefined behaviour fails the test that caused it.
#
# Leak detection is off here: many tests end their key script on purpose
# while a dialog or view is still open, to read the screen it shows, and the
# script's end unwinds past windows that a real key wait would have closed
# and freed. Leaks are checked by the fuzz targets (fuzz/run.sh), whose runs
# close every window before they end.
# ZEPHRAN_WERROR=ON (as CI sets it) makes every compiler warning an error.
# Usage: ci/sanitize.sh [extra ctest arguments]
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZEPHRAN_SANITIZE=ON -DZEPHRAN_WERROR="${ZEPHRAN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)"
# halt_on_error/abort_on_error make a report a failed test, not a warning.
ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600 -LE e2e "$@"
