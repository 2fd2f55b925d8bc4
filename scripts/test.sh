#!/usr/bin/env bash
# Sets up the machine, builds everything (engine, game, program, tools, tests, benchmarks) and
# runs the whole test suite. Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS="$(nproc)"
BUILD_DIR="${VORNACK_TEST_BUILD_DIR:-build/test}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DVORNACK_TESTS=ON -DVORNACK_BENCH=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600 "$@"
