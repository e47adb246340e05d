#!/bin/sh
# Builds everything and runs every test: unit, scenario and end-to-end tests
# (ctest), then the Debian package check (build, install, start, remove),
# which needs root or sudo and is skipped without them.
set -e
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  sh tests/package/check_deb.sh build --built
else
  echo "run-tests: package check skipped (needs root or sudo)"
fi
