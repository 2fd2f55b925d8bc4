#!/usr/bin/python3
"""Checks the stage maps in assets/data.

  check_maps.py --tiled      every map survives Tiled's command line: TMX -> JSON -> TMX gives
                             the same tiles, objects and properties (exit 77 when `tiled` is missing)
  check_maps.py --contract   every stage has its start, one goal, a runway after it, objects the
                             game can read and frames the sheets hold
"""

import argparse
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIP = 77

TRIGGER_TYPES = {"Player", "Goal", "JetTrigger", "KickTrigger", "DoubleJumpTrigger", "JetTrigger_Line_On",
                 "JetTrigger_Line_Off", "KickTrigger_Line_On", "KickTrigger_Line_Off"}
GROUPS = ["background", "enemy", "trigger", "collision", "ng"]
ACTION_TYPES = {"1", "2", "4", "8"}
# Every enemy family and every action type is met somewhere in the three stages.
FAMILIES = {"main_enemy_1.png": "blob", "main_enemy_bird_1.png": "bird", "main_enemy_missile_1.png": "missile",
            "main_toge_ball_1.png": "spiked ball", "main_fire_1.png": "fire ball", "main_fireline": "fire line"}
INFO = re.compile(r"^-?[0-9.]+s-?[0-9.]+s-?[0-9.]+,-?[0-9.]+(,-?[0-9]+)?$")
CSF = 2.0
# The stage prunes a picture once its left edge plus its unscaled width is 32 points left of the
# screen; at the stage scale of 568 / 384 only pictures up to 66 points wide are off the screen then
# (slices of 64 points reach a point over their neighbours on either side).
WIDEST_PICTURE = 66


def map_files(folder):
    return sorted(n for n in os.listdir(folder) if re.match(r"^map\d+_\d+\.tmx$", n))


def describe(path):
    """What the game and the engine read from a map, in a form that ignores formatting."""
    root = ET.parse(path).getroot()
    out = {"map": {k: root.get(k) for k in ("orientation", "width", "height", "tilewidth", "tileheight")},
           "tilesets": [(t.get("firstgid"), os.path.basename(t.get("source") or "")) for t in root.findall("tileset")],
           "layers": [], "groups": []}
    for layer in root.findall("layer"):
        data = layer.find("data")
        cells = [int(v) for v in data.text.replace("\n", "").split(",")] if data.get("encoding") == "csv" else data.text
        out["layers"].append((layer.get("name"), cells))
    for group in root.findall("objectgroup"):
        objects = []
        for o in group.findall("object"):
            props = {p.get("name"): p.get("value") for p in o.iter("property")}
            objects.append((o.get("name"), o.get("type"), float(o.get("x")), float(o.get("y")),
                            float(o.get("width", 0)), float(o.get("height", 0)), sorted(props.items())))
        out["groups"].append((group.get("name"), objects))
    return out


def run_tiled(source, target):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(["tiled", "--export-map", source, target], env=env, capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(target):
        return result.stderr.strip() or "tiled failed"
    return None


def check_tiled(folder):
    if not shutil.which("tiled"):
        print("SKIP: Debian's `tiled` is not installed")
        return SKIP
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        # The copies sit next to the tileset so that its relative path stays the same.
        for name in ("stage_tiles.tsx",):
            shutil.copy(os.path.join(folder, name), tmp)
        for name in map_files(folder):
            src = os.path.join(folder, name)
            json_path = os.path.join(tmp, name[:-len(".tmx")] + ".json")
            back = os.path.join(tmp, name)
            error = run_tiled(src, json_path) or run_tiled(json_path, back)
            if error:
                print("%s: Tiled could not open or save it: %s" % (name, error))
                failures += 1
                continue
            if describe(src) != describe(back):
                print("%s: differs after a round trip through Tiled" % name)
                failures += 1
    print("%d maps, %d failures" % (len(map_files(folder)), failures))
    return 1 if failures else 0


def frames(sheet):
    with open(os.path.join(ROOT, "assets", "images", sheet), "rb") as f:
        return set(plistlib.load(f)["frames"])


def check_contract(folder):
    problems = []
    enemy_frames = frames("main_gameimage_1.plist")
    all_frames = enemy_frames | frames("main_gameimage_2.plist")
    stages = {}
    for name in map_files(folder):
        stage, section = map(int, re.match(r"map(\d+)_(\d+)", name).groups())
        stages.setdefault(stage, {})[section] = name
    if sorted(stages) != [1, 2, 3]:
        problems.append("stages found: %s (want 1, 2, 3)" % sorted(stages))
    families, actions = set(), set()
    for stage, sections in sorted(stages.items()):
        if sorted(sections) != list(range(1, 11)):
            problems.append("stage %d: sections %s (want 1 to 10)" % (stage, sorted(sections)))
        goals, starts, widths, goal_at = 0, 0, [], None
        for number in sorted(sections):
            name = sections[number]
            root = ET.parse(os.path.join(folder, name)).getroot()
            tw, th = int(root.get("tilewidth")), int(root.get("tileheight"))
            width_pt = int(root.get("width")) * tw / CSF
            height_px = int(root.get("height")) * th
            if (tw, th) != (32, 32):
                problems.append("%s: tiles of %dx%d pixels (want 32)" % (name, tw, th))
            groups = {g.get("name"): g for g in root.findall("objectgroup")}
            for g in GROUPS:
                if g not in groups:
                    problems.append("%s: no object group \"%s\"" % (name, g))
            for o in groups.get("background", []):
                if o.get("name") not in all_frames:
                    problems.append("%s: background picture %s is in no sheet" % (name, o.get("name")))
                if float(o.get("width", 0)) / CSF > WIDEST_PICTURE:
                    problems.append("%s: background picture %s is %g points wide (at most %d, or it is pruned "
                                    "while it shows)" % (name, o.get("name"), float(o.get("width")) / CSF,
                                                         WIDEST_PICTURE))
            for o in groups.get("enemy", []):
                frame, kind = o.get("name"), o.get("type", "")
                props = {p.get("name"): p.get("value") for p in o.iter("property")}
                if kind == "32":
                    n = int(float(o.get("height")) / float(o.get("width")))
                    frame = re.sub(r"^main_fireline_\d+_", "main_fireline_%d_" % n, frame)
                if frame not in enemy_frames:
                    problems.append("%s: enemy frame %s is not in main_gameimage_1" % (name, frame))
                families.add(FAMILIES.get(frame, FAMILIES.get(frame.rsplit("_", 2)[0])))
                info = props.get("stringActionInfo", "")
                if info:
                    actions.add(props.get("ActionType"))
                if info and (not INFO.match(info) or props.get("ActionType") not in ACTION_TYPES):
                    problems.append("%s: enemy %s has a script the game cannot run (%s, %s)"
                                    % (name, o.get("id"), props.get("ActionType"), info))
                if info and number == 1:
                    problems.append("%s: moving enemy in the first section (it would move before the start)" % name)
            for o in groups.get("trigger", []):
                kind = o.get("type")
                if kind not in TRIGGER_TYPES:
                    problems.append("%s: trigger of unknown type %s" % (name, kind))
                if kind == "Player":
                    starts += number == 1
                if kind == "Goal":
                    goals += 1
                    goal_at = sum(widths) + float(o.get("x")) / CSF
            for g in ("collision", "ng"):
                for o in groups.get(g, []):
                    if float(o.get("width", 0)) <= 0 or float(o.get("height", 0)) <= 0:
                        problems.append("%s: empty %s rectangle %s" % (name, g, o.get("id")))
                    if float(o.get("y")) + float(o.get("height")) > height_px:
                        problems.append("%s: %s rectangle %s reaches below the map" % (name, g, o.get("id")))
            widths.append(width_pt)
        if starts != 1:
            problems.append("stage %d: %d start points in the first section (want 1)" % (stage, starts))
        if goals != 1:
            problems.append("stage %d: %d goals (want 1)" % (stage, goals))
        if goal_at is not None:
            # The scroll stops when the view's centre reaches the goal; the next section is asked
            # in when the last one's right edge comes within W x (s + 0.3) world units of the
            # view's left edge (W the view's width in world units, s the stage scale). No frame
            # shape may let that happen: portrait 2:3 to 9:21 and landscape 3:2.
            need = 0
            for (w, h) in [(320, 480), (320, 568), (320, 720), (480, 320)]:
                s = h / 384.0
                need = max(need, w * (s + 0.3) / s - (w / s) / 2)
            runway = sum(widths) - goal_at
            if runway <= need:
                problems.append("stage %d: %.0f points after the goal, %.0f needed" % (stage, runway, need))
        if any(w < 576 * 1.05 for w in widths):
            problems.append("stage %d: a section narrower than the widest view" % stage)
    for family in sorted(set(FAMILIES.values()) - families):
        problems.append("no stage has a %s" % family)
    for action in sorted(ACTION_TYPES - actions):
        problems.append("no enemy moves with action type %s" % action)
    for p in problems:
        print(p)
    print("%d stages checked, %d problems" % (len(stages), len(problems)))
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--maps", default=os.path.join(ROOT, "assets", "data"))
    parser.add_argument("--tiled", action="store_true")
    parser.add_argument("--contract", action="store_true")
    args = parser.parse_args()
    status = 0
    if args.contract:
        status = max(status, check_contract(args.maps))
    if args.tiled:
        result = check_tiled(args.maps)
        status = result if status == 0 else status
    return status


if __name__ == "__main__":
    sys.exit(main())
