#!/usr/bin/env bash
# Installs what is missing, builds the debug build with sanitizers into build/debug and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
jobs=$(nproc)
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILECARDS_SANITIZE=ON >/dev/null
cmake --build build/debug -j "$jobs"
cd build/debug
exec ctest --output-on-failure -j "$jobs" --timeout 600
