#!/usr/bin/python3
"""The difficulty table: the tap windows the automatic player measured (solver.py's JSON lines,
one per stage), per stage and per section, with the targets of the difficulty curve checked.

  difficulty.py STAGE1.json STAGE2.json STAGE3.json [--out docs/difficulty.md]

Prints the table as Markdown; with --out also writes it, under a short header, to that file.
Exit status 1 when a target is not met (the table is written all the same).
"""

import argparse
import json
import sys

# Narrowest window per stage, frames (inclusive range).
NARROWEST = {1: (12, None), 2: (8, 9), 3: (5, 6)}
EARLY_SECONDS, EARLY_NARROWEST = 10, 12   # no window under 12 frames in a stage's first 10 s
SECTION_SLACK = 2                          # a section may be this much narrower than the next


def load(paths):
    stages = {}
    for path in paths:
        with open(path) as f:
            for line in f:
                if line.strip():
                    row = json.loads(line)
                    stages[row["stage"]] = row
    return stages


def cell(value):
    return "–" if value is None else str(value)


def table(stages):
    lines = ["| stage | run | inputs | points | narrowest window | median window | narrowest in the first 10 s |"
             " by section: narrowest / median (points) |",
             "| --- | --- | --- | --- | --- | --- | --- | --- |"]
    names = {1: "1 (easy)", 2: "2 (normal)", 3: "3 (hard)"}
    for number, s in sorted(stages.items()):
        by_section = ", ".join("%s: %s / %s (%d)" % (k, cell(v["narrowest"]), cell(v["median"]), v["points"])
                               for k, v in sorted(s["sections"].items(), key=lambda kv: int(kv[0])))
        lines.append("| %s | %.1f s | %d | %d | %s | %s | %s | %s |" % (
            names.get(number, str(number)), s["runSeconds"], s["inputs"], s["points"], cell(s["narrowest"]),
            cell(s["median"]), cell(s["narrowestInFirst10s"]), by_section))
    return "\n".join(lines)


def verdicts(stages):
    """(target, met, what was measured) for every target of the curve."""
    out = []
    for number, (low, high) in sorted(NARROWEST.items()):
        s = stages.get(number)
        got = s and s["narrowest"]
        want = "at least %d" % low if high is None else "%d to %d" % (low, high)
        ok = got is not None and got >= low and (high is None or got <= high)
        out.append(("stage %d: narrowest window %s frames" % (number, want), ok, cell(got)))
    medians = [stages[n]["median"] if n in stages else None for n in (1, 2, 3)]
    ok = None not in medians and medians[0] > medians[1] > medians[2]
    out.append(("the median window falls from stage 1 to 3", ok, " > ".join(cell(m) for m in medians)))
    for number, s in sorted(stages.items()):
        ordered = [(int(k), v["narrowest"]) for k, v in s["sections"].items() if v["narrowest"] is not None]
        ordered.sort()
        worse = ["section %d (%d) against %d (%d)" % (a, wa, b, wb)
                 for (a, wa), (b, wb) in zip(ordered, ordered[1:]) if wa < wb - SECTION_SLACK]
        out.append(("stage %d: no section narrower than the next by more than %d frames" % (number, SECTION_SLACK),
                    not worse, "; ".join(worse) or "none"))
        early = s["narrowestInFirst10s"]
        out.append(("stage %d: no window under %d frames in the first %d s" % (number, EARLY_NARROWEST, EARLY_SECONDS),
                    early is None or early >= EARLY_NARROWEST, cell(early)))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reports", nargs="+")
    parser.add_argument("--out")
    args = parser.parse_args()
    stages = load(args.reports)
    checks = verdicts(stages)
    text = table(stages) + "\n\n| target | met | measured |\n| --- | --- | --- |\n" + "\n".join(
        "| %s | %s | %s |" % (what, "yes" if ok else "**no**", got) for what, ok, got in checks) + "\n"
    print(text, end="")
    if args.out:
        with open(args.out, "w") as f:
            f.write(HEADER + text)
    return 0 if all(ok for _, ok, _ in checks) else 1


HEADER = """# Difficulty

The automatic player (`tests/playtest/solver.py`) measures, at every point where one more tap (or,
in jet mode, a hold) gets the run past a loss, the tap window: how many consecutive start frames,
around the one its clearing script uses, get past (60 frames a second; a window of 12 frames lets a
player be 0.1 s early or late). A point belongs to the section the player is in when the run
without that input is lost. `scripts/playtest.sh` searches the scripts and rewrites this file;
`solver.py --measure tests/playtest/stageN.script` measures a committed script again.

"""


if __name__ == "__main__":
    sys.exit(main())
