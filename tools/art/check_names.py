#!/usr/bin/python3
"""Fails when a sprite frame the game can ask for is missing from the sheets, or sits in a sheet
from which the screen asking for it cannot draw it.

    tools/art/check_names.py [--assets DIR] [--names FILE]

The names are listed one per line in frame_names.txt. Where a frame must live:
  - enemy frames (main_enemy_*, main_toge_ball_*, main_fire_*, main_fireline_*) in
    main_gameimage_1, whose texture the enemy batch node draws from;
  - title_* frames in title_gameimage and ending_* frames in ending_gameimage, the sheets the
    title and result screens load themselves;
  - every other frame in one of the sheets loaded at start-up (main_gameimage_1,
    main_gameimage_2, help_gameimage).
Each sheet must also be sound: a texture whose real size matches its description, and every
frame rectangle inside it. A frame name may appear in one sheet only.
"""

import argparse
import os
import plistlib
import re
import sys
from xml.parsers.expat import ExpatError

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sheets  # noqa: E402

LAUNCH_SHEETS = ("main_gameimage_1", "main_gameimage_2", "help_gameimage")
SCREEN_SHEETS = ("title_gameimage", "ending_gameimage")
ENEMY_FAMILIES = ("main_enemy_", "main_toge_ball_", "main_fire_", "main_fireline_")

_RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
_SIZE = re.compile(r"^\{(\d+),(\d+)\}$")


def _text(value):
    """A plist string, or "" for anything else (a missing key or a value of another type)."""
    return value if isinstance(value, str) else ""


def required_sheets(name):
    """The sheets that may hold frame `name`."""
    if name.startswith(ENEMY_FAMILIES):
        return ("main_gameimage_1",)
    if name.startswith("title_"):
        return ("title_gameimage",)
    if name.startswith("ending_"):
        return ("ending_gameimage",)
    return LAUNCH_SHEETS


def load_sheet(images_dir, sheet):
    """Frame name -> (x, y, w, h) of one sheet, and the problems found in it."""
    problems = []
    path = os.path.join(images_dir, sheet + ".plist")
    try:
        with open(path, "rb") as f:
            data = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError, ExpatError) as e:
        return {}, ["%s: cannot read: %s" % (path, e)]
    if not isinstance(data, dict) or not isinstance(data.get("metadata", {}), dict) \
            or not isinstance(data.get("frames", {}), dict):
        return {}, ["%s: the root, its metadata and its frames must be dictionaries" % path]
    meta = data.get("metadata", {})
    texture_name = _text(meta.get("textureFileName"))
    size = _SIZE.match(_text(meta.get("size")))
    if meta.get("format") != 2 or not texture_name or not size:
        problems.append("%s: metadata lacks format 2, textureFileName or size" % path)
        return {}, problems
    tw, th = int(size.group(1)), int(size.group(2))
    texture_path = os.path.join(images_dir, texture_name)
    try:
        with open(texture_path, "rb") as f:
            texture = sheets.read_texture(f.read(), texture_name)
        if texture.size != (tw, th):
            problems.append("%s: texture is %dx%d, the description says %dx%d"
                            % (texture_path, texture.width, texture.height, tw, th))
    except (OSError, ValueError) as e:
        problems.append("%s: cannot read texture: %s" % (texture_path, e))
    frames = {}
    for name, entry in data.get("frames", {}).items():
        rect = _RECT.match(_text(entry.get("frame"))) if isinstance(entry, dict) else None
        if not rect:
            problems.append("%s: frame %s has no rectangle" % (path, name))
            continue
        x, y, w, h = (int(v) for v in rect.groups())
        if entry.get("rotated", False):
            w, h = h, w
        if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > tw or y + h > th:
            problems.append("%s: frame %s (%d,%d %dx%d) lies outside the %dx%d texture"
                            % (path, name, x, y, w, h, tw, th))
        frames[name] = (x, y, w, h)
    return frames, problems


def check(assets_dir, names):
    images_dir = os.path.join(assets_dir, "images")
    problems = []
    where = {}
    for sheet in LAUNCH_SHEETS + SCREEN_SHEETS:
        frames, sheet_problems = load_sheet(images_dir, sheet)
        problems += sheet_problems
        for frame in frames:
            if frame in where:
                problems.append("frame %s is in both %s and %s" % (frame, where[frame], sheet))
            else:
                where[frame] = sheet
    for name in names:
        allowed = required_sheets(name)
        if name not in where:
            problems.append("missing frame %s (expected in %s)" % (name, " or ".join(allowed)))
        elif where[name] not in allowed:
            problems.append("frame %s is in %s, but must be in %s"
                            % (name, where[name], " or ".join(allowed)))
    return problems


def read_names(path):
    with open(path, "r", encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets"))
    parser.add_argument("--names", default=os.path.join(HERE, "frame_names.txt"))
    args = parser.parse_args()
    names = read_names(args.names)
    problems = check(args.assets, names)
    for p in problems:
        print(p)
    print("%d frame names checked, %d problems" % (len(names), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
