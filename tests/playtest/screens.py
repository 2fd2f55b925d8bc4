#!/usr/bin/python3
"""Takes the headless screenshots of docs/screens/: the title, the stage select, the loading
screen, a run in each stage (stage 2 in kick mode, stage 3 in jet mode), the pause menu, the
result of a cleared and of a lost run, the help page, the settings page, the stage select and a
result with the slow speed on, practice, the best-run ghost and the death map, on the default
frame; and the title and the stage-1 run on a 19.5:9 phone and a 3:4 tablet.

  screens.py --vornack BUILD/vornack [--out docs/screens]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Design points of the buttons on the default frame (320 x 568 points).
TITLE_START = (85, 170)
TITLE_HELP = (67, 494)
TITLE_SETTINGS = (110, 492)
SETTINGS_SLOW = (160, 258)
SETTINGS_BACK = (160, 186)
SELECT_EASY = (160, 375)
SELECT_PRACTICE = (110, 144)
PAUSE = (30, 547)
# Other shapes shown: a 19.5:9 phone and a 3:4 tablet.
OTHER_FRAMES = ("1080x2340", "768x1024")


def run(vornack, work, name, lines, stage=None, frame=None, extra=(), data=None):
    """Plays a script (its shot lines name bare files) and returns the trace rows."""
    script = os.path.join(work, name + ".script")
    trace = os.path.join(work, name + ".jsonl")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    command = [vornack, "--headless", "--seed", "1", "--script", script, "--trace", trace,
               "--data", os.path.join(work, (data or name) + "_saved")]
    if stage:
        command += ["--stage", str(stage)]
    if frame:
        command += ["--frame", frame]
    command += list(extra)
    subprocess.run(command, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(trace) as f:
        return [json.loads(line) for line in f]


def script_lines(path):
    with open(path) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#") and "quit" not in l]


def frame_in(rows, status, after=0):
    """The middle frame of the first stretch of at least 20 frames in that status, after a frame."""
    stretch = []
    for r in (r for r in rows if "status" in r and r["frame"] > after):
        if r["status"] == status:
            stretch.append(r["frame"])
            if len(stretch) >= 40:
                break
        elif stretch and len(stretch) >= 20:
            break
        else:
            stretch = []
    return stretch[len(stretch) // 2] if stretch else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screens"))
    args = parser.parse_args()
    vornack = os.path.abspath(args.vornack)
    os.makedirs(args.out, exist_ok=True)
    shots = []
    with tempfile.TemporaryDirectory() as work:
        run(vornack, work, "menus", [
            "50 shot title.png",
            "60 tap %d %d" % TITLE_START,
            "130 shot stage_select.png",
            "140 tap %d %d" % SELECT_EASY,
            "300 shot loading.png",
            "301 quit"])
        run(vornack, work, "help", ["60 tap %d %d" % TITLE_HELP, "120 shot help.png", "121 quit"])
        shots += ["title.png", "stage_select.png", "loading.png", "help.png"]

        # The settings page, its slow switch turned on; then a lost slow run in the same store,
        # its result, and the stage select showing the slow best.
        run(vornack, work, "settings", ["60 tap %d %d" % TITLE_SETTINGS, "80 tap %d %d" % SETTINGS_SLOW,
                                        "120 shot settings.png", "130 tap %d %d" % SETTINGS_BACK, "131 quit"])
        rows = run(vornack, work, "slow", ["30 tap 160 200", "1200 quit"], 1, extra=["--slow", "--draw", "null"],
                   data="settings")
        result = next(r["frame"] for r in rows if r.get("scene") == "ClearLayer")
        run(vornack, work, "slow", ["30 tap 160 200", "%d shot result_slow.png" % (result + 200),
                                    "%d quit" % (result + 201)], 1, extra=["--slow"], data="slow_result")
        run(vornack, work, "slow_select", ["60 tap %d %d" % TITLE_START, "130 shot stage_select_slow.png",
                                           "131 quit"], data="settings")
        shots += ["settings.png", "result_slow.png", "stage_select_slow.png"]

        for stage, status in ((1, "Run"), (2, "Kick"), (3, "Jet")):
            taps = script_lines(os.path.join(HERE, "stage%d.script" % stage))
            rows = run(vornack, work, "probe%d" % stage, taps, stage)
            at = frame_in(rows, status, after=200 if status == "Run" else 0)
            if at is None:
                sys.exit("stage %d: no stretch in %s to show" % (stage, status))
            end = next(r["frame"] for r in rows if r.get("event") == "gameEnd")
            result = next((r["frame"] for r in rows if r.get("scene") == "ClearLayer"), end + 150)
            lines = sorted(taps + ["%d shot stage%d_run.png" % (at, stage)], key=lambda l: int(l.split()[0]))
            if stage == 1:
                lines.append("%d shot result_clear.png" % (result + 200))
            run(vornack, work, "stage%d" % stage, lines + ["%d quit" % (result + 201)], stage)
            shots.append("stage%d_run.png" % stage)
            if stage == 1:
                # The same moment of the same run on the other shapes: the course runs alike on all.
                for frame in OTHER_FRAMES:
                    run(vornack, work, "title_" + frame, ["50 shot title_%s.png" % frame, "51 quit"], frame=frame)
                    before = [l for l in taps if int(l.split()[0]) <= at]
                    shaped = sorted(before + ["%d shot stage1_run_%s.png" % (at, frame)], key=lambda l: int(l.split()[0]))
                    run(vornack, work, "stage1_" + frame, shaped + ["%d quit" % (at + 1)], 1, frame)
                    shots += ["title_%s.png" % frame, "stage1_run_%s.png" % frame]
        shots.append("result_clear.png")

        run(vornack, work, "pause", ["30 tap 160 200", "120 tap %d %d" % PAUSE, "160 shot pause.png", "161 quit"], 1)
        rows = run(vornack, work, "lost", ["30 tap 160 200", "1200 quit"], 1)
        result = next(r["frame"] for r in rows if r.get("scene") == "ClearLayer")
        run(vornack, work, "lost", ["30 tap 160 200", "%d shot result_lost.png" % (result + 200),
                                    "%d quit" % (result + 201)], 1)
        shots += ["pause.png", "result_lost.png"]

        # Practice: the first half of the stage-1 clearing run, lost; the run is back at its
        # last checkpoint on the second attempt, waiting for a tap.
        taps = script_lines(os.path.join(HERE, "stage1.script"))
        half = [l for l in taps if int(l.split()[0]) < 1100]
        rows = run(vornack, work, "practice", half + ["1800 quit"], 1, extra=["--practice"])
        starts = [r["frame"] for r in rows if r.get("event") == "gameStart"]
        if len(starts) < 2:
            sys.exit("practice: the run did not restart")
        run(vornack, work, "practice", half + ["%d shot practice_restart.png" % (starts[1] + 30),
                                               "%d quit" % (starts[1] + 31)], 1, extra=["--practice"])
        shots.append("practice_restart.png")

        # The ghost: the clearing run sets the best, then a run with the ghost on follows it for
        # the first half and misses the jump over the pit that the ghost makes.
        run(vornack, work, "ghost_best", taps + ["2300 quit"], 1,
            extra=["--draw", "null"], data="ghost")
        run(vornack, work, "ghost", [l for l in taps if int(l.split()[0]) < 1000] +
            ["1040 shot ghost_run.png", "1041 quit"], 1, extra=["--ghost"], data="ghost")
        shots.append("ghost_run.png")

        # The death map: three lost runs of stage 1 and a practice run past a checkpoint in the
        # same store, then the stage select with PRACTICE switched on.
        for taps_kept in (0, 3, 6):
            run(vornack, work, "deaths", taps[:taps_kept + 1] + ["1500 quit"], 1, extra=["--draw", "null"],
                data="deaths")
        run(vornack, work, "deaths", half + ["1800 quit"], 1, extra=["--practice", "--draw", "null"], data="deaths")
        run(vornack, work, "deaths_select", ["60 tap %d %d" % TITLE_START, "120 tap %d %d" % SELECT_PRACTICE,
                                             "130 shot stage_select_deaths.png", "131 quit"], data="deaths")
        shots.append("stage_select_deaths.png")
        for name in shots:
            source = os.path.join(work, name)
            if not os.path.exists(source):
                sys.exit("%s was not written" % name)
            shutil.copy(source, os.path.join(args.out, name))
    print("wrote %d screens into %s" % (len(shots), args.out))


if __name__ == "__main__":
    main()
