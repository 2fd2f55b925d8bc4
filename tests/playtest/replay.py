#!/usr/bin/python3
"""Replays a tap script on a stage of the real game, headless (--frame 160x284 --seed 1).

By default it passes when the trace shows the run ending cleared: a "gameEnd" event with the value
true (CTest `playtest.stageN`). With --digests FILE it passes when the trace's SHA-256 is the one
FILE records for the stage (CTest `playtest.trace_digest.stageN`), the same bits on every CPU;
--update rewrites that line instead (scripts/update-trace-digests.sh). With --slow the program
plays at the slow speed (three quarters of full speed) and the script's frame numbers are
stretched to match (x 4/3, rounded), so a clearing script still clears (CTest
`playtest.slow_stageN`); its digest is the one recorded as slow_stageN
(`playtest.trace_digest.slow_stageN`).

  replay.py --vornack BUILD/vornack --stage 1 --script tests/playtest/stage1.script
  replay.py --vornack BUILD/vornack --stage 1 --script ... --digests tests/playtest/trace_digests.txt
  replay.py --emulator="qemu-aarch64-static -L /" --vornack BUILD/vornack ... (a cross build by hand;
  the tests pass BUILD/emulated/vornack, which starts the program through the emulator itself)
"""

import argparse
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile

DIGESTS_HEADER = """\
# SHA-256 of each stage's clearing trace: tests/playtest/stageN.script played by the real program,
# headless, --frame 160x284 --seed 1, recorded on x86-64. Every CPU must give the same bytes.
# slow_stageN: the same script played with --slow, its frames stretched to the slow speed.
# After a change that moves the simulation on purpose: scripts/update-trace-digests.sh
"""


SLOW_SPEED = 0.75  # the game's slow speed


def stretched_script(path, out):
    """Writes the script with every frame number stretched to the slow speed; returns out."""
    lines = []
    with open(path) as f:
        for line in f:
            words = line.split(None, 1)
            if words and words[0].isdigit():
                line = "%d %s" % (round(int(words[0]) / SLOW_SPEED), words[1] if len(words) > 1 else "\n")
            lines.append(line)
    with open(out, "w") as f:
        f.writelines(lines)
    return out


def run_trace(args, work):
    """Plays the script and returns the trace's lines, or None (after saying why) on a failure."""
    trace = os.path.join(work, "trace.jsonl")
    script = stretched_script(args.script, os.path.join(work, "slow.script")) if args.slow else args.script
    command = shlex.split(args.emulator) + [
        args.vornack, "--headless", "--stage", str(args.stage), "--script", script, "--trace", trace,
        "--frame", "160x284", "--seed", "1", "--data", os.path.join(work, "data")]
    if args.slow:
        command.append("--slow")
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        print("vornack exited with %d: %s" % (result.returncode, result.stderr.strip()))
        return None
    with open(trace, "rb") as f:
        return f.read()


def check_cleared(stage, trace):
    ends, last = [], None
    for line in trace.decode().splitlines():
        row = json.loads(line)
        if row.get("event") == "gameEnd":
            ends.append(row)
        if "status" in row and not ends:
            last = row  # the player's last frame up to the end of the run
    if not ends:
        print("stage %d: the run never ended (last frame %s)" % (stage, json.dumps(last)))
        return 1
    end = ends[0]
    if end.get("value") is not True:
        print("stage %d: the run was lost at frame %d (last frame %s)" % (stage, end["frame"], json.dumps(last)))
        return 1
    print("stage %d: cleared at frame %d" % (stage, end["frame"]))
    return 0


def describe(trace):
    """The digest line's fields: the hash, and the line count and end frame to read a change by."""
    end = "none"
    for line in trace.decode().splitlines():
        row = json.loads(line)
        if row.get("event") == "gameEnd":
            end = "%d:%s" % (row["frame"], "cleared" if row.get("value") is True else "lost")
            break
    return "sha256=%s lines=%d gameEnd=%s" % (hashlib.sha256(trace).hexdigest(), trace.count(b"\n"), end)


def read_digests(path):
    digests = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    name, fields = line.split(None, 1)
                    digests[name] = fields.strip()
    return digests


def check_digest(name, trace, path, update):
    digests = read_digests(path)
    actual = describe(trace)
    if update:
        digests[name] = actual
        with open(path, "w") as f:
            f.write(DIGESTS_HEADER)
            for key in sorted(digests):
                f.write("%s %s\n" % (key, digests[key]))
        print("%s %s" % (name, actual))
        return 0
    expected = digests.get(name)
    if expected != actual:
        print("%s: the trace differs from the recorded one\n  recorded: %s\n  this run: %s\n"
              "(a change to the simulation on purpose: regenerate with scripts/update-trace-digests.sh)"
              % (name, expected, actual))
        return 1
    print("%s: the trace matches the recorded digest (%s)" % (name, actual))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--emulator", default="", help="command words that run the program (a cross build)")
    parser.add_argument("--stage", type=int, required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--digests", help="check the trace against this file's digest instead")
    parser.add_argument("--update", action="store_true", help="with --digests: record this run's digest")
    parser.add_argument("--slow", action="store_true",
                        help="play at the slow speed, the script stretched to it (digest slow_stageN)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        trace = run_trace(args, work)
    if trace is None:
        return 1
    if args.digests:
        name = ("slow_stage%d" if args.slow else "stage%d") % args.stage
        return check_digest(name, trace, args.digests, args.update)
    return check_cleared(args.stage, trace)


if __name__ == "__main__":
    sys.exit(main())
