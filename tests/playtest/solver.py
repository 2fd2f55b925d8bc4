#!/usr/bin/python3
"""An automatic player: searches tap timings that clear a stage of the real game.

It drives the `vornack` program headless (--stage N --script --trace) and reads the trace. The
search is greedy over the course with backtracking: run the current taps until the run is lost at
frame D; try one more tap (or, in jet mode, one more hold of the screen) at every frame of a window
before D, each from the start of the run, and keep the one that lives longest, preferring the
middle of the widest run of frames that pass. When nothing in the window passes, the last choice
is undone and its next best alternative taken. Runs are deterministic, so the result is too.

Every input of the found script that got the run past a loss on its own is a point of the
difficulty measure: its tap window is the run of consecutive start frames, around the chosen one,
at which that input passes (the frames a player may be early or late by, plus one). The figures,
per stage and per section (the section the player was in at the loss), are printed as one JSON
line; tests/playtest/difficulty.py turns those lines into the table in docs/difficulty.md.

The search plays on the default frame without filling pixels (--draw null); the run is the same
on every screen shape (CTest playtest.shapes.stageN replays the scripts at nine of them).

  solver.py --vornack BUILD/vornack --stage 1 --out tests/playtest/stage1.script
  solver.py --vornack BUILD/vornack --stage 1 --measure tests/playtest/stage1.script
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

START_FRAME = 30        # the tap that starts the run
TAP_X, TAP_Y = 160, 200  # anywhere on the course, away from the pause button
LOOKBACK = 75           # frames before a loss in which a new input is tried
HORIZON = 30            # frames a candidate must live beyond the loss to count as passing it
MIN_PROGRESS = 8        # frames a new input must win to be worth keeping when nothing passes
FEW = 4                 # alternatives kept at such a point
MIN_GAP = 2             # frames between two inputs (a tap lasts one frame)
HOLDS = (4, 10, 20, 34)  # hold lengths tried in jet mode, frames
COARSE = 3              # the first pass tries every third start frame
FRAME_SIZE = "640x1136"  # the default frame, drawn into nothing (--draw null): the run is the same on every shape
MAIN_LIMIT = 5000       # frames of a whole run: longer than any stage
SECTION_WIDTH = 768     # points of a section (48 tiles of 16): the player's x names its section
FPS = 60


class Game:
    def __init__(self, vornack, stage, workdir, assets=None):
        self.vornack, self.stage, self.workdir = vornack, stage, workdir
        self.extra = ["--assets", assets] if assets else []
        self.runs = 0

    def run(self, inputs, limit):
        """Plays the inputs; returns (outcome, last frame, {frame: (status, x, y)}), outcome being
        "clear", "lost" or "alive" (the frame limit came first)."""
        fd, script = tempfile.mkstemp(suffix=".script", dir=self.workdir)
        os.close(fd)
        trace = script[:-len(".script")] + ".jsonl"
        with open(script, "w") as f:
            f.write(script_text(inputs))
        subprocess.run([self.vornack, "--headless", "--stage", str(self.stage), "--script", script,
                        "--trace", trace, "--frames", str(limit), "--frame", FRAME_SIZE, "--draw", "null", "--seed", "1",
                        "--data", os.path.join(self.workdir, "data")] + self.extra,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        frames, outcome, last = {}, "alive", limit
        with open(trace) as f:
            for line in f:
                row = json.loads(line)
                if "status" in row:
                    frames[row["frame"]] = (row["status"], row["x"], row["y"])
                elif row.get("event") == "gameEnd":
                    outcome = "clear" if row.get("value") else "lost"
                    last = row["frame"]
                    break
        os.remove(script)
        os.remove(trace)
        return outcome, last, frames


def run_to_end(game, inputs, from_frame):
    """Plays the inputs until the run ends, in growing frame limits from a frame it is known to
    reach (a run's end is only known once it has come, and frames after it are wasted)."""
    limit = from_frame + 400
    while True:
        outcome, last, frames = game.run(inputs, limit)
        if outcome != "alive" or limit >= MAIN_LIMIT:
            return outcome, last, frames
        limit = min(MAIN_LIMIT, limit + 800)


def script_text(inputs):
    lines = ["%d tap %d %d" % (START_FRAME, TAP_X, TAP_Y)]
    for (down, up) in sorted(inputs):
        if up == down + 1:
            lines.append("%d tap %d %d" % (down, TAP_X, TAP_Y))
        else:
            lines.append("%d down %d %d" % (down, TAP_X, TAP_Y))
            lines.append("%d up %d %d" % (up, TAP_X, TAP_Y))
    return "\n".join(lines) + "\n"


def read_inputs(path):
    """The (down, up) inputs of a script written by script_text, without the start tap."""
    events = []
    with open(path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words and words[1] in ("tap", "down", "up"):
                events.append((int(words[0]), words[1]))
    inputs, down = [], None
    for frame, kind in events[1:]:
        if kind == "tap":
            inputs.append((frame, frame + 1))
        elif kind == "down":
            down = frame
        else:
            inputs.append((down, frame))
    return inputs


def windows(frames):
    """Contiguous runs of frames, as (first, last) pairs."""
    out = []
    for f in sorted(frames):
        if out and f == out[-1][1] + 1:
            out[-1][1] = f
        else:
            out.append([f, f])
    return [tuple(w) for w in out]


def candidates(inputs, loss, status_at, step=1, near=None):
    """New inputs to try before a loss: taps, or holds where the player is in jet mode. Every
    step-th start frame of the window, or, with near, only the start frames within step of those."""
    last_up = max((up for (_, up) in inputs), default=START_FRAME + 1)
    first = max(last_up + MIN_GAP, loss - LOOKBACK)
    if near is None:
        starts = range(first, loss, step)
    else:
        starts = sorted({t for n in near for t in range(n - step + 1, n + step) if first <= t < loss})
    out = []
    for t in starts:
        if status_at(t) == "Jet":
            out += [(t, t + h) for h in HOLDS if t + h <= loss + HORIZON]
        else:
            out.append((t, t + 1))
    return out


def choose(results):
    """The candidate to keep from {input: frame reached}, best first: later losses first, and among
    the passing ones the middle of the widest window of passing start frames."""
    best = max(results.values())
    passing = sorted(c for c, reached in results.items() if reached >= best)
    by_start = {}
    for c in passing:
        by_start.setdefault(c[0], []).append(c)
    wins = sorted(windows(by_start), key=lambda w: w[1] - w[0], reverse=True)
    order = []
    for (a, b) in wins:
        mid = (a + b) // 2
        for t in sorted(range(a, b + 1), key=lambda t: abs(t - mid)):
            order += sorted(by_start[t], key=lambda c: c[1] - c[0])
    rest = sorted((c for c in results if c not in passing), key=lambda c: -results[c])
    return order + rest


def evaluate(game, pool, inputs, cands, loss, results):
    """Plays each candidate added to the inputs up to HORIZON frames past the loss; results[c] is
    the frame its run was lost at, or loss + HORIZON + 1 when it lived that long."""
    futures = {c: pool.submit(game.run, inputs + [c], loss + HORIZON) for c in cands}
    for c, fut in futures.items():
        o, last, _ = fut.result()
        results[c] = (loss + HORIZON + 1) if o in ("clear", "alive") else last
    game.runs += len(cands)


def trials(game, pool, inputs, loss, frames):
    """{candidate input: frame reached} for one more input before a loss. Every third start frame
    first, then the frames around those that pass (to find the windows' edges); every frame when
    the coarse pass finds nothing."""
    status_at = lambda t: frames.get(t, ("Run",))[0]
    results = {}
    evaluate(game, pool, inputs, candidates(inputs, loss, status_at, COARSE), loss, results)
    passing = {c[0] for c, r in results.items() if r > loss + HORIZON}
    if passing:
        more = candidates(inputs, loss, status_at, COARSE, near=passing)
    else:
        more = candidates(inputs, loss, status_at)
    evaluate(game, pool, inputs, [c for c in more if c not in results], loss, results)
    return results


def passing_starts(results, loss):
    return sorted({c[0] for c, r in results.items() if r > loss + HORIZON})


def solve(game, pool, max_runs, partial, inputs):
    """A clearing list of inputs, and {inputs up to and with a passing choice: (loss frame, the
    start frames at which one input passes that loss)}."""
    inputs = list(inputs)
    stack = []    # (inputs before the choice, remaining alternatives, loss frame, passing starts, passing inputs)
    points = {}
    outcome, loss, frames = run_to_end(game, inputs, 0)
    while outcome != "clear":
        if game.runs > max_runs:
            raise SystemExit("no clearing run within %d runs (last loss at frame %d)" % (max_runs, loss))
        results = trials(game, pool, inputs, loss, frames)
        starts = passing_starts(results, loss)
        # Keep what passes; when nothing does, the few that get furthest (a kick hop, say, only
        # delays the loss until the next hop).
        ranked = choose(results) if results else []
        passing = {c for c in ranked if results[c] > loss + HORIZON}
        order = [c for c in ranked if c in passing]
        if not order:
            order = [c for c in ranked if results[c] > loss + MIN_PROGRESS][:FEW]
        if order:
            stack.append((list(inputs), order[1:], loss, starts, passing))
            choice, before = order[0], list(inputs)
        else:
            # Nothing passes here: take the next alternative of an earlier choice.
            while stack and not stack[-1][1]:
                stack.pop()
            if not stack:
                raise SystemExit("stuck at frame %d with no alternative left" % loss)
            before, rest, old_loss, starts, passing = stack[-1]
            stack[-1] = (before, rest[1:], old_loss, starts, passing)
            choice, loss = rest[0], old_loss
        inputs = before + [choice]
        if choice in passing:  # a point where one input is enough to get through
            points[tuple(inputs)] = (loss, starts)
        outcome, loss, frames = run_to_end(game, inputs, loss)
        with open(partial, "w") as f:
            f.write(script_text(inputs))
        point = points.get(tuple(inputs))
        if point:
            first, last = window_around(point[1], choice[0])
            print("  the input at frame %d passes frame %d: a window of %d frames" % (choice[0], point[0], last - first + 1),
                  file=sys.stderr)
        print("runs %5d  inputs %3d  %s at frame %d" % (game.runs, len(inputs), outcome, loss), file=sys.stderr)
    return inputs, loss, points


def measure(game, pool, inputs):
    """The points of a clearing list of inputs, as solve records them, found again by taking the
    inputs one at a time: the loss each prefix meets and the start frames at which one more input
    passes it. The end frame too (None when the inputs do not clear)."""
    points = {}
    for j in range(len(inputs) + 1):
        outcome, loss, frames = run_to_end(game, inputs[:j], 0)
        if outcome == "clear":
            return points, loss
        if j == len(inputs):
            return points, None
        results = trials(game, pool, inputs[:j], loss, frames)
        if inputs[j] not in results:
            evaluate(game, pool, inputs[:j], [inputs[j]], loss, results)
        if results[inputs[j]] > loss + HORIZON:
            points[tuple(inputs[:j + 1])] = (loss, passing_starts(results, loss))
        print("measured %d of %d inputs" % (j + 1, len(inputs)), file=sys.stderr)
    return points, None


def window_around(starts, frame):
    """The run of consecutive frames of `starts` that holds `frame`, as (first, last)."""
    for (a, b) in windows(starts):
        if a <= frame <= b:
            return (a, b)
    return (frame, frame)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else None


def summary(windows_):
    return {"points": len(windows_), "narrowest": min(windows_) if windows_ else None,
            "median": median(windows_)}


def report(stage, inputs, points, end_frame, frames):
    """The figures of a clearing script: the run, and the tap windows by point, section and stage."""
    start = min(frames) if frames else START_FRAME
    rows = []
    for j, choice in enumerate(inputs):
        key = tuple(inputs[:j + 1])
        if key not in points:
            continue
        loss, starts = points[key]
        first, last = window_around(starts, choice[0])
        x = frames.get(loss, frames.get(choice[0], ("", 0, 0)))[1]
        rows.append({"input": choice[0], "seconds": round((choice[0] - start) / FPS, 2), "loss": loss,
                     "section": int(x // SECTION_WIDTH) + 1, "tile": int(x % SECTION_WIDTH) // 16,
                     "window": last - first + 1,
                     "passingFrames": len(starts)})
    sections = {}
    for row in rows:
        sections.setdefault(row["section"], []).append(row["window"])
    early = [r["window"] for r in rows if r["seconds"] < 10]
    out = {"stage": stage, "runFrames": end_frame - start, "runSeconds": round((end_frame - start) / FPS, 2),
           "inputs": len(inputs)}
    out.update(summary([r["window"] for r in rows]))
    out["narrowestInFirst10s"] = min(early) if early else None
    out["sections"] = {str(k): summary(v) for k, v in sorted(sections.items())}
    out["windows"] = rows
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--stage", type=int, required=True)
    parser.add_argument("--out", help="where the found script goes")
    parser.add_argument("--measure", help="a clearing script to measure instead of searching one")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--max-runs", type=int, default=60000)
    parser.add_argument("--resume", help="a script whose inputs (after the start tap) are kept as they are")
    parser.add_argument("--assets", help="an asset root searched first (maps to try out)")
    args = parser.parse_args()
    if bool(args.out) == bool(args.measure):
        parser.error("give either --out or --measure")
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        game = Game(os.path.abspath(args.vornack), args.stage, work,
                    os.path.abspath(args.assets) if args.assets else None)
        if args.measure:
            inputs = read_inputs(args.measure)
            points, end_frame = measure(game, pool, inputs)
            if end_frame is None:
                raise SystemExit("%s does not clear stage %d" % (args.measure, args.stage))
        else:
            inputs, end_frame, points = solve(game, pool, args.max_runs, args.out + ".partial",
                                              read_inputs(args.resume) if args.resume else [])
        _, _, frames = game.run(inputs, MAIN_LIMIT)
        figures = report(args.stage, inputs, points, end_frame, frames)
        figures["runs"] = game.runs
    if args.out:
        header = ("# Clears stage %d: found by tests/playtest/solver.py (scripts/playtest.sh); the run starts\n"
                  "# at the first tap and ends cleared at frame %d.\n" % (args.stage, end_frame))
        with open(args.out, "w") as f:
            f.write(header + script_text(inputs) + "%d quit\n" % (end_frame + 10))
        if os.path.exists(args.out + ".partial"):
            os.remove(args.out + ".partial")  # the progress file of the search, kept only while it runs
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
