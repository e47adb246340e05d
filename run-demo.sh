#!/bin/sh
# Builds the programs (a Release build without the tests, in build-demo) and
# starts the workbench on the demo drive build-demo/demo, which is drive C:
# (its C:\ZEPHRAN holds the programs, the data files, a settings file and the
# sample text C:\ZEPHRAN\TEXT\CODEXA.TXT). ./setup.sh demo installs what it
# needs.
set -e
cd "$(dirname "$0")"
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DZEPHRAN_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target demo_drive
ZEPHRAN_DRIVES="C=$PWD/build-demo/demo" exec build-demo/bin/zephran
