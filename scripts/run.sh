#!/usr/bin/env bash
# Sets up the machine, builds the game in Release and runs it: in a window where there is a
# display, headless otherwise. Extra arguments go to the program (see `vornack --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${VORNACK_RUN_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/vornack" "$@"
fi
exec "$BUILD_DIR/vornack" --headless --frames 600 "$@"
