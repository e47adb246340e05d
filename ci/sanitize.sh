#!/bin/sh
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# configures build-asan with -DZEPHRAN_SANITIZE=ON, builds everything and runs
# ctest. The end-to-end tests (suites named *E2E, real binaries in tmux) are
# left out: they run unsanitized in the normal build. Any sanitizer report
# fails the test that caused it.
# Usage: ci/sanitize.sh [extra ctest arguments]
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRAN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
# halt_on_error/abort_on_error make a report a failed test, not a warning.
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600 -E 'E2E\.' "$@"
