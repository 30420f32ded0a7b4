#!/usr/bin/env bash
# Installs what is missing, builds the release build into build/release and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILECARDS_TESTS=OFF -DTILECARDS_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tilecards
exec build/release/tilecards "$@"
