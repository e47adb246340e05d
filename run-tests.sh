#!/bin/sh
# Builds everything and runs every test: unit, scenario and end-to-end tests
# (ctest), then the Debian package check (the README's Release package:
# build, install, start, remove), which needs root or sudo and is skipped
# without them. ./setup.sh tests installs what it needs.
# ZEPHRAN_WERROR=ON (as CI sets it) makes every compiler warning an error.
set -e
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZEPHRAN_WERROR="${ZEPHRAN_WERROR:-OFF}"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  sh tests/package/check_deb.sh
  sh tests/package/check_deb_keeps_installed.sh
else
  echo "run-tests: package check skipped (needs root or sudo)"
fi
