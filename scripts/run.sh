#!/usr/bin/env bash
# Sets up the machine, builds the game in Release and runs it in a window where there is a
# display; without one it plays the stage-1 demo headless and prints the result. Extra arguments
# go to the program (see `vornack --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${VORNACK_RUN_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vornack

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/vornack" "$@"
fi

# No display: the demo. Stage 1 from the title, through the stage select and the loading screen,
# played by its clearing script (tests/playtest/demo_stage1.script), with a screenshot of every
# screen it passes in out/demo/.
DEMO_DIR=out/demo
rm -rf "$DEMO_DIR"
mkdir -p "$DEMO_DIR"
"$BUILD_DIR/vornack" --headless --seed 1 --script tests/playtest/demo_stage1.script \
  --trace "$DEMO_DIR/trace.jsonl" --data "$DEMO_DIR/saved" "$@"
end=$(grep -o '"event":"gameEnd","value":[a-z]*' "$DEMO_DIR/trace.jsonl" | head -n 1 | sed 's/.*://')
score=$(grep -o '"event":"score","value":[0-9-]*' "$DEMO_DIR/trace.jsonl" | tail -n 1 | sed 's/.*://')
case "$end" in
  true) echo "Demo: stage 1 cleared (${score:-0} / 10000, $(( ${score:-0} / 100 ))%)." ;;
  false) echo "Demo: stage 1 lost at $(( ${score:-0} / 100 ))%." ;;
  *) echo "Demo: the run did not end." ;;
esac
echo "Screenshots of every screen: $DEMO_DIR/"
ls "$DEMO_DIR"/*.png
