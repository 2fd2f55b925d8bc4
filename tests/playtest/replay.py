#!/usr/bin/python3
"""Replays a tap script on a stage of the real game, headless, and passes when the trace shows the
run ending cleared: a "gameEnd" event with the value true.

  replay.py --vornack BUILD/vornack --stage 1 --script tests/playtest/stage1.script
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--stage", type=int, required=True)
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.jsonl")
        result = subprocess.run([args.vornack, "--headless", "--stage", str(args.stage), "--script", args.script,
                                 "--trace", trace, "--frame", "160x284", "--seed", "1",
                                 "--data", os.path.join(work, "data")], capture_output=True, text=True)
        if result.returncode != 0:
            print("vornack exited with %d: %s" % (result.returncode, result.stderr.strip()))
            return 1
        ends, last = [], None
        with open(trace) as f:
            for line in f:
                row = json.loads(line)
                if row.get("event") == "gameEnd":
                    ends.append(row)
                if "status" in row and not ends:
                    last = row  # the player's last frame up to the end of the run
    if not ends:
        print("stage %d: the run never ended (last frame %s)" % (args.stage, json.dumps(last)))
        return 1
    end = ends[0]
    if end.get("value") is not True:
        print("stage %d: the run was lost at frame %d (last frame %s)" % (args.stage, end["frame"], json.dumps(last)))
        return 1
    print("stage %d: cleared at frame %d" % (args.stage, end["frame"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
