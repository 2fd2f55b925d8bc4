#!/usr/bin/env bash
# Searches a clearing tap script for each stage with the automatic player and writes it to
# tests/playtest/stageN.script, records its trace's digest, then builds the stage-1 demo script
# that scripts/run.sh plays.
# The stages are searched at the same time, each with its share of the cores, at low priority.
# Each search's figures (run length, inputs, the tap windows by point and section) go to
# build/playtest/stageN.json; the difficulty table made of them is printed and written to
# docs/difficulty.md, with the targets of the difficulty curve checked.
#
# Usage: scripts/playtest.sh [--measure] [STAGE...]   (default: 1 2 3)
#   --measure   measure the committed scripts again instead of searching new ones
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${VORNACK_PLAYTEST_BUILD_DIR:-build/playtest}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF > /dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack > /dev/null

mode=search
if [ "${1:-}" = "--measure" ]; then
  mode=measure
  shift
fi
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(1 2 3)
jobs=$(( $(nproc) / ${#stages[@]} ))
[ "$jobs" -lt 1 ] && jobs=1

pids=()
for stage in "${stages[@]}"; do
  if [ "$mode" = measure ]; then
    what=(--measure "tests/playtest/stage$stage.script")
  else
    what=(--out "tests/playtest/stage$stage.script")
  fi
  nice /usr/bin/python3 tests/playtest/solver.py --vornack "$BUILD_DIR/vornack" --stage "$stage" --jobs "$jobs" \
    "${what[@]}" > "$BUILD_DIR/stage$stage.json" 2> "$BUILD_DIR/stage$stage.log" &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "stage ${stages[$i]}: the automatic player failed; see $BUILD_DIR/stage${stages[$i]}.log" >&2
    tail -n 3 "$BUILD_DIR/stage${stages[$i]}.log" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit "$status"

if [ "$mode" = search ]; then
  # New scripts make new clearing traces: record their digests.
  scripts/update-trace-digests.sh "${stages[@]}"
  /usr/bin/python3 tests/playtest/demo.py --vornack "$BUILD_DIR/vornack" --out tests/playtest/demo_stage1.script
fi
reports=()
for stage in "${stages[@]}"; do
  reports+=("$BUILD_DIR/stage$stage.json")
done
# The table is rewritten only from all three stages; unmet targets are reported, not fatal.
if [ ${#reports[@]} -eq 3 ]; then
  /usr/bin/python3 tests/playtest/difficulty.py "${reports[@]}" --out docs/difficulty.md || true
else
  /usr/bin/python3 tests/playtest/difficulty.py "${reports[@]}" || true
fi
