#!/usr/bin/env bash
# Cross-builds everything for 64-bit ARM Linux (cmake/aarch64-linux-gnu.cmake) in build/arm64 and
# runs the whole test suite under qemu-user: CTest starts each test program through the
# emulator, and tests that start a program themselves start it through the same emulator (the
# scripts in build/arm64/emulated). The JVM tests run Debian's arm64 Java runtime, emulated too.
# Installs what it needs first (scripts/setup.sh and scripts/setup-arm64.sh).
# Usage: scripts/test-arm64.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
BUILD_DIR="${VORNACK_ARM64_BUILD_DIR:-build/arm64}"
JRE_DIR="$BUILD_DIR/target-jre"
bash scripts/setup-arm64.sh "$JRE_DIR"

JOBS="$(nproc)"
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Debug -DVORNACK_TESTS=ON -DVORNACK_BENCH=ON \
  -DVORNACK_TARGET_JAVA="$PWD/$JRE_DIR/usr/lib/jvm/java-17-openjdk-arm64/bin/java"
cmake --build "$BUILD_DIR" -j "$JOBS"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600 "$@"
