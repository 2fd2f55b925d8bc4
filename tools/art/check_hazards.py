#!/usr/bin/python3
"""Fails when a deadly thing's colours come too close to a harmless thing's, for normal vision or
under simulated protanopia or deuteranopia.

    tools/art/check_hazards.py [--assets DIR]

Deadly things are the enemy frames of main_gameimage_1 and the hazard tiles (spikes, lava, fire
brick, warning stripes); harmless things are the other tiles, the stage background pictures of
main_gameimage_1 and the play layer's sky. A picture's dominant colours are those that cover at
least DOMINANT_SHARE of its pixels, the outline ink left out (every figure shares it, and it tells
shapes apart by value, not by colour). Every dominant colour of a deadly thing must stay
MIN_DIFFERENCE CIEDE2000 units from every dominant colour of every harmless thing, for each
vision. Each failing colour prints one line naming both pictures, the colours and the smallest
difference.
"""

import argparse
import os
import plistlib
import re
import sys
from xml.parsers.expat import ExpatError

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import colour_vision  # noqa: E402
import palette  # noqa: E402
import sheets  # noqa: E402

DOMINANT_SHARE = 0.20
# Several times the just-noticeable difference (about 2): the gap between two plainly different
# paints, which the 16-colour palette can still keep between warm hazards and cool scenery.
MIN_DIFFERENCE = 12.0

ENEMY_FAMILIES = ("main_enemy_", "main_toge_ball_", "main_fire_", "main_fireline_")
HAZARD_TILES = ("spikes_up", "spikes_down", "spikes_left", "spikes_right", "lava_top", "lava",
                "fire_brick", "hazard_stripe")
BACKGROUND_PREFIX = "bg_"
PLAY_SHEET, BACKGROUND_SHEET, TILES = "main_gameimage_1", "main_gameimage_1", "stage_tiles"


def hex_code(rgb):
    return "#%02x%02x%02x" % tuple(rgb[:3])


def dominant_colours(img):
    """[(rgb, share)] of the colours covering at least DOMINANT_SHARE of the opaque pixels that are
    not outline ink, most common first."""
    counts = {}
    img = img.convert("RGBA")
    for n, c in img.getcolors(img.width * img.height):
        if c[3] and c[:3] != palette.INK:
            counts[c[:3]] = counts.get(c[:3], 0) + n
    total = sum(counts.values())
    if not total:
        return []
    found = [(c, n / total) for c, n in counts.items() if n / total >= DOMINANT_SHARE]
    return sorted(found, key=lambda item: (-item[1], item[0]))


def problems(hazards, harmless, visions=tuple(colour_vision.VISIONS)):
    """One line per dominant colour of a deadly thing that looks too like a harmless thing's.

    `hazards` and `harmless` map a label ("sheet/frame") to an RGBA picture; a harmless entry may
    also be a plain RGB colour (the sky). `visions` are the viewers to check for."""
    backgrounds = []
    for label, thing in sorted(harmless.items()):
        colours = [(tuple(thing), 1.0)] if isinstance(thing, tuple) else dominant_colours(thing)
        backgrounds += [(label, c) for c, _ in colours]
    out = []
    for label, img in sorted(hazards.items()):
        colours = dominant_colours(img)
        if not colours:
            out.append("%s: no colour besides the outline ink" % label)
        for colour, share in colours:
            # The closest clash of this colour is the one worth reporting.
            worst = min(((colour_vision.seen_difference(colour, behind, vision), other, behind, vision)
                         for other, behind in backgrounds for vision in visions),
                        default=None)
            if worst is not None and worst[0] < MIN_DIFFERENCE:
                d, other, behind, vision = worst
                out.append("%s: its %s (%d %% of it) and %s of %s are %.1f apart under %s "
                           "(at least %.0f needed)" % (label, hex_code(colour), round(share * 100),
                                                       hex_code(behind), other, d, vision, MIN_DIFFERENCE))
    return out


def split_frames(play_frames, background_frames, tiles):
    """(hazards, harmless) from sheet frames and named tiles, labelled "sheet/name"."""
    hazards = {"%s/%s" % (PLAY_SHEET, n): img for n, img in play_frames.items() if n.startswith(ENEMY_FAMILIES)}
    harmless = {"%s/%s" % (BACKGROUND_SHEET, n): img for n, img in background_frames.items()
                if n.startswith(BACKGROUND_PREFIX)}
    for name, img in tiles.items():
        (hazards if name in HAZARD_TILES else harmless)["%s/%s" % (TILES, name)] = img
    harmless["play sky"] = tuple(palette.PLAY_SKY)
    return hazards, harmless


def _sheet_frames(assets, sheet):
    with open(os.path.join(assets, "images", sheet + ".plist"), "rb") as f:
        data = plistlib.load(f)
    texture_name = data["metadata"]["textureFileName"]
    with open(os.path.join(assets, "images", texture_name), "rb") as f:
        texture = sheets.read_texture(f.read(), texture_name)
    frames = {}
    for frame, entry in data["frames"].items():
        x, y, w, h = (int(v) for v in re.findall(r"-?\d+", entry["frame"]))
        frames[frame] = texture.crop((x, y, x + w, y + h))
    return frames


def committed_tiles(assets):
    """The committed tileset cut into its tiles, by the names the tileset gives them."""
    from PIL import Image
    with open(os.path.join(assets, "data", "stage_tiles.tsx"), encoding="utf-8") as f:
        tsx = f.read()
    head = dict(re.findall(r'(\w+)="([^"]*)"', tsx.split("<image", 1)[0]))
    side, margin, spacing = int(head["tilewidth"]), int(head["margin"]), int(head["spacing"])
    columns = int(head["columns"])
    img = Image.open(os.path.join(assets, "images", "stage", "stage_tiles.png")).convert("RGBA")
    tiles = {}
    for tile_id, name in re.findall(r'<tile id="(\d+)" type="([^"]*)"', tsx):
        i = int(tile_id)
        x, y = margin + (i % columns) * (side + spacing), margin + (i // columns) * (side + spacing)
        tiles[name] = img.crop((x, y, x + side, y + side))
    return tiles


def check_committed(assets):
    hazards, harmless = split_frames(_sheet_frames(assets, PLAY_SHEET), _sheet_frames(assets, BACKGROUND_SHEET),
                                     committed_tiles(assets))
    return problems(hazards, harmless), len(hazards)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets"))
    args = parser.parse_args()
    try:
        found, count = check_committed(args.assets)
    except (OSError, ValueError, KeyError, TypeError, ExpatError, plistlib.InvalidFileException) as e:
        print("check_hazards: cannot read the sheets under %s: %s" % (args.assets, " ".join(str(e).split())))
        return 2
    for line in found:
        print(line)
    print("%d deadly pictures, %d colour clashes" % (count, len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
