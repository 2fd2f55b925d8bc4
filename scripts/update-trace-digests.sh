#!/usr/bin/env bash
# Records the digests of the three clearing traces in tests/playtest/trace_digests.txt, which the
# test playtest.trace_digest.stageN checks, and of the same scripts played at the slow speed
# (playtest.trace_digest.slow_stageN). Run it on x86-64 after a change that moves the
# simulation on purpose (and after new clearing scripts), and commit the file with the change.
# Usage: scripts/update-trace-digests.sh [STAGE...]   (default: 1 2 3)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(uname -m)" != "x86_64" ]; then
  echo "update-trace-digests.sh: the digests are recorded on x86-64, not $(uname -m)" >&2
  exit 2
fi
BUILD_DIR="${VORNACK_PLAYTEST_BUILD_DIR:-build/playtest}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF > /dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack > /dev/null

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(1 2 3)
for stage in "${stages[@]}"; do
  /usr/bin/python3 tests/playtest/replay.py --vornack "$BUILD_DIR/vornack" --stage "$stage" \
    --script "tests/playtest/stage$stage.script" --digests tests/playtest/trace_digests.txt --update
  /usr/bin/python3 tests/playtest/replay.py --vornack "$BUILD_DIR/vornack" --stage "$stage" --slow \
    --script "tests/playtest/stage$stage.script" --digests tests/playtest/trace_digests.txt --update
done
