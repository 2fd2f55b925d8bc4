#!/usr/bin/python3
"""Builds the demo script that scripts/run.sh plays on a machine without a display: from the
title, through the stage select and the loading screen, into stage 1 with its clearing taps, and
on to the result screen, with a screenshot of every screen on the way.

The stage's taps (tests/playtest/stage1.script, made for `--stage 1`, where the play scene is the
first scene) are shifted to the frame at which the run starts in the demo, found by playing the
demo up to its start tap. The built script is then played once more and must clear the stage.

  demo.py --vornack BUILD/vornack --out tests/playtest/demo_stage1.script
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHOT_DIR = "out/demo"  # scripts/run.sh makes it; the shots' paths are relative to the repository

# Design points of the buttons on the default frame (320 x 568 points).
TITLE_START = (85, 170)
SELECT_EASY = (160, 375)
LOADING_START = (237, 116)

TITLE_AT = 60        # the title's start button
SELECT_AT = 140      # the easy stage's button (the fade to the select screen takes 48 frames)
LOADING_AT = 480     # the loading screen's start button: its gauge is full after at most 5 s
SCENE_WAIT = 78      # from that tap to the run's start tap: the 0.8 s fade and half a second more
RESULT_WAIT = 200    # from the end of the run to the result screen's shot


def play(vornack, script_text, work):
    script = os.path.join(work, "demo.script")
    trace = os.path.join(work, "demo.jsonl")
    with open(script, "w") as f:
        f.write(script_text)
    subprocess.run([vornack, "--headless", "--script", script, "--trace", trace, "--seed", "1",
                    "--data", os.path.join(work, "data")], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(trace) as f:
        return [json.loads(line) for line in f]


def stage_taps(path):
    """(frame, rest of the line) of every input of a stage script, the start tap first."""
    out = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                frame, rest = line.split(None, 1)
                out.append((int(frame), rest))
    return out


def first(rows, key, value):
    return next((r["frame"] for r in rows if r.get(key) == value), None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--stage-script", default=os.path.join(HERE, "stage1.script"))
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    vornack = os.path.abspath(args.vornack)
    taps = [(f, rest) for (f, rest) in stage_taps(args.stage_script) if not rest.startswith("quit")]
    start_frame = taps[0][0]

    with tempfile.TemporaryDirectory() as work:
        # Where does the run start in the stage's own script, and where in the demo?
        alone = subprocess.run([vornack, "--headless", "--stage", "1", "--script", args.stage_script, "--trace",
                                os.path.join(work, "alone.jsonl"), "--seed", "1", "--frame", "160x284",
                                "--data", os.path.join(work, "data1")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        del alone
        with open(os.path.join(work, "alone.jsonl")) as f:
            alone_rows = [json.loads(line) for line in f]
        alone_start = first(alone_rows, "event", "gameStart")

        prefix = ["%d tap %d %d" % ((TITLE_AT,) + TITLE_START),
                  "%d tap %d %d" % ((SELECT_AT,) + SELECT_EASY),
                  "%d tap %d %d" % ((LOADING_AT,) + LOADING_START)]
        run_tap = LOADING_AT + SCENE_WAIT
        probe = "\n".join(prefix + ["%d tap 160 200" % run_tap, "%d quit" % (run_tap + 30)]) + "\n"
        rows = play(vornack, probe, work)
        demo_start = first(rows, "event", "gameStart")
        if demo_start is None or alone_start is None:
            sys.exit("the demo's run did not start (stage script start %s, demo start %s)" % (alone_start, demo_start))
        shift = demo_start - alone_start

        lines = ["# Stage 1 from the title: built by tests/playtest/demo.py from stage1.script (shifted by %d frames)."
                 % shift,
                 "# Screenshots go to %s/ (relative to the repository)." % SHOT_DIR]
        events = [(TITLE_AT - 10, "shot %s/01_title.png" % SHOT_DIR),
                  (TITLE_AT, prefix[0].split(None, 1)[1]),
                  (SELECT_AT - 10, "shot %s/02_stage_select.png" % SHOT_DIR),
                  (SELECT_AT, prefix[1].split(None, 1)[1]),
                  (SELECT_AT + 30, "shot %s/03_loading.png" % SHOT_DIR),
                  (LOADING_AT - 5, "shot %s/04_loading_full.png" % SHOT_DIR),
                  (LOADING_AT, prefix[2].split(None, 1)[1]),
                  (run_tap - 5, "shot %s/05_stage1_ready.png" % SHOT_DIR)]
        events += [(f - start_frame + run_tap if i == 0 else f + shift, rest) for i, (f, rest) in enumerate(taps)]
        last_input = max(f for f, _ in events)
        events.append((run_tap + 600, "shot %s/06_stage1_run.png" % SHOT_DIR))
        events.sort(key=lambda e: e[0])
        draft = "\n".join(lines + ["%d %s" % e for e in events] + ["%d quit" % (last_input + 900)]) + "\n"
        rows = play(vornack, draft, work)
        end = next((r for r in rows if r.get("event") == "gameEnd"), None)
        if not end or end.get("value") is not True:
            sys.exit("the demo does not clear stage 1: %s" % json.dumps(end))
        result_scene = next((r["frame"] for r in rows if r.get("scene") == "ClearLayer"), end["frame"] + 150)
        events.append((end["frame"] + 20, "shot %s/07_stage1_end.png" % SHOT_DIR))
        events.append((result_scene + RESULT_WAIT, "shot %s/08_result.png" % SHOT_DIR))
        events.sort(key=lambda e: e[0])
        text = "\n".join(lines + ["%d %s" % e for e in events] + ["%d quit" % (result_scene + RESULT_WAIT + 1)]) + "\n"
    with open(args.out, "w") as f:
        f.write(text)
    print("demo: run starts at frame %d, cleared at frame %d" % (demo_start, end["frame"]))


if __name__ == "__main__":
    main()
