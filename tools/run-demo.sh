#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kestrune and plays the bundled demo game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BENCH=OFF
cmake --build build
exec ./build/kestrune
