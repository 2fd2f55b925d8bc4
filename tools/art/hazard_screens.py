#!/usr/bin/python3
"""Screenshots of stage 1's hazards beside harmless scenery, as everyone sees them and as people
with protanopia or deuteranopia see them (the simulation of colour_vision.py).

    tools/art/hazard_screens.py --vornack BUILD/vornack [--assets DIR] [--name hazards_after]
                                [--out docs/screens]

Plays the stage-1 clearing script headless, takes two moments of it (spikes among grass tufts and
signs, then two blobs), crops each to the ground and writes NAME.png, NAME_protanopia.png and
NAME_deuteranopia.png. --assets is handed to the game, so a folder of older assets shows how the
same moments looked with them.
"""

import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import colour_vision  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tests", "playtest", "stage1.script")
# (frame, top and bottom rows of the crop in the 640 x 1136 screenshot)
MOMENTS = [(220, 700, 1000), (1540, 820, 1000)]


def shots(vornack, assets, work):
    with open(SCRIPT) as f:
        taps = [l.strip() for l in f if l.strip() and not l.startswith("#") and "quit" not in l]
    lines = taps + ["%d shot moment_%d.png" % (frame, frame) for frame, _, _ in MOMENTS]
    last = max(frame for frame, _, _ in MOMENTS)
    lines = sorted((l for l in lines if int(l.split()[0]) <= last), key=lambda l: int(l.split()[0]))
    script = os.path.join(work, "moments.script")
    with open(script, "w") as f:
        f.write("\n".join(lines + ["%d quit" % (last + 1)]) + "\n")
    command = [vornack, "--headless", "--seed", "1", "--stage", "1", "--script", script,
               "--data", os.path.join(work, "saved")]
    if assets:
        command += ["--assets", os.path.abspath(assets)]
    subprocess.run(command, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    bands = [Image.open(os.path.join(work, "moment_%d.png" % frame)).convert("RGBA").crop((0, top, 640, bottom))
             for frame, top, bottom in MOMENTS]
    out = Image.new("RGBA", (640, sum(b.height for b in bands)))
    y = 0
    for band in bands:
        out.paste(band, (0, y))
        y += band.height
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--vornack", required=True)
    parser.add_argument("--assets", help="an asset root the game searches first")
    parser.add_argument("--name", default="hazards_after")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screens"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vornack-hazards-") as work:
        picture = shots(os.path.abspath(args.vornack), args.assets, work)
    os.makedirs(args.out, exist_ok=True)
    picture.save(os.path.join(args.out, args.name + ".png"))
    for vision in ("protanopia", "deuteranopia"):
        colour_vision.simulate_image(picture, vision).save(os.path.join(args.out, "%s_%s.png" % (args.name, vision)))
    print("wrote %s*.png into %s" % (args.name, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
