#!/usr/bin/env bash
# Searches a clearing tap script for each stage with the automatic player and writes it to
# tests/playtest/stageN.script (and records its trace's digest), then builds the stage-1 demo
# script that scripts/run.sh plays.
# The figures (run length, inputs, the hardest point's passing tap frames) go to standard output
# as one JSON line per stage. Usage: scripts/playtest.sh [STAGE...]   (default: 1 2 3)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${VORNACK_PLAYTEST_BUILD_DIR:-build/playtest}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF > /dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack > /dev/null

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(1 2 3)
for stage in "${stages[@]}"; do
  /usr/bin/python3 tests/playtest/solver.py --vornack "$BUILD_DIR/vornack" --stage "$stage" \
    --out "tests/playtest/stage$stage.script"
done
# New scripts make new clearing traces: record their digests.
scripts/update-trace-digests.sh "${stages[@]}"
/usr/bin/python3 tests/playtest/demo.py --vornack "$BUILD_DIR/vornack" --out tests/playtest/demo_stage1.script
