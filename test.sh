#!/usr/bin/env bash
# Installs what is missing, builds the debug build with sanitizers into build/debug and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
jobs=$(nproc)
# ccache, where installed, lets checkouts of the same tree share compiled objects.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILECARDS_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build/debug -j "$jobs"
cd build/debug
exec ctest --output-on-failure -j "$jobs" --timeout 600
