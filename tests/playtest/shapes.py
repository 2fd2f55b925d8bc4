#!/usr/bin/python3
"""Replays a stage's clearing script at every portrait shape the game supports, headless, and
passes when each run clears and leaves a trace identical to the reference screen's: the course
runs the same on every phone, only its drawing differs.

  shapes.py --vornack BUILD/vornack --stage 1 --script tests/playtest/stage1.script

The shaped runs draw into nothing (--draw null), which walks and batches every frame without
filling pixels; one run that fills pixels (the reference shape at a quarter of its pixels) shows
that drawing leaves the trace alone.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

# 3:4 up to 9:21, the reference 640 x 1136 among them.
SHAPES = ["320x480", "768x1024", "1536x2048", "640x1136", "1080x1920", "1080x2160", "1080x2340", "720x1600",
          "1440x3200"]
REFERENCE = "640x1136"


def trace_of(vornack, work, stage, script, frame, draw):
    name = "%s_%s" % (frame, draw)
    trace = os.path.join(work, name + ".jsonl")
    result = subprocess.run([vornack, "--headless", "--draw", draw, "--frame", frame, "--stage", str(stage),
                             "--script", script, "--trace", trace, "--seed", "1",
                             "--data", os.path.join(work, name + "_data")], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s: vornack exited with %d: %s" % (frame, result.returncode, result.stderr.strip()))
    with open(trace) as f:
        return f.read().splitlines()


def outcome(lines):
    for line in lines:
        row = json.loads(line)
        if row.get("event") == "gameEnd":
            return "cleared at frame %d" % row["frame"] if row.get("value") is True else \
                "lost at frame %d" % row["frame"]
    return "never ended"


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: %s against %s" % (i + 1, y, x)
    return "%d lines against %d" % (len(b), len(a))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--stage", type=int, required=True)
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        reference = trace_of(args.vornack, work, args.stage, args.script, REFERENCE, "null")
        if not outcome(reference).startswith("cleared"):
            sys.exit("stage %d at %s: %s" % (args.stage, REFERENCE, outcome(reference)))
        runs = [(frame, "null") for frame in SHAPES if frame != REFERENCE] + [("160x284", "offscreen")]
        for frame, draw in runs:
            lines = trace_of(args.vornack, work, args.stage, args.script, frame, draw)
            if lines != reference:
                failures.append("%s (%s): %s; trace differs at %s" % (frame, draw, outcome(lines),
                                                                    first_difference(reference, lines)))
    for failure in failures:
        print("stage %d at %s" % (args.stage, failure))
    if failures:
        return 1
    print("stage %d: %s at each of %d shapes, one trace" % (args.stage, outcome(reference), len(SHAPES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
