#!/usr/bin/env bash
# Builds the game with AddressSanitizer and UBSan in build/asan and plays it headless for RUNS
# runs (default 1000) with seeded random input across the three stages. Fails on a crash, a
# sanitizer report, a leak at exit (LeakSanitizer), a stuck screen, or resident memory after the
# last run more than 10 % above what it was after the first. Output goes to build/asan/soak.log too.
# Usage: scripts/soak.sh [RUNS]
#   SOAK_SEED=N   seed of the input and of the game's random source (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS="${1:-1000}"
if ! [[ "$RUNS" =~ ^[0-9]+$ ]] || [ "$RUNS" -lt 1 ]; then
  echo "usage: scripts/soak.sh [RUNS]" >&2
  exit 2
fi

bash scripts/setup.sh

BUILD_DIR="build/asan"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNACK_SANITIZE=ON \
  -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF -DVORNACK_JNI=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack-soak

# AddressSanitizer holds freed memory in a quarantine (256 MiB by default) and keeps its pages;
# filling that would pass for growth of the game's own memory. A small quarantine fills during
# the first run and freed pages go back to the system, so the two resident figures compare the
# game's memory. (Use-after-free is still caught, for memory reused less than 1 MiB later.)
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=1:thread_local_quarantine_size_kb=64:allocator_release_to_os_interval_ms=50:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

"$BUILD_DIR/tools/vornack-soak" --runs "$RUNS" --seed "${SOAK_SEED:-1}" 2>&1 | tee "$BUILD_DIR/soak.log"
exit "${PIPESTATUS[0]}"
