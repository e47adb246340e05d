#!/bin/sh
# Builds everything and starts the workbench on the demo drive build/demo,
# which is drive C: (its C:\ZEPHRAN holds the programs, the data files, a
# settings file and the sample text C:\ZEPHRAN\TEXT\CODEXA.TXT).
set -e
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j"$(nproc)"
ZEPHRAN_DRIVES="C=$PWD/build/demo" exec build/bin/zephran
