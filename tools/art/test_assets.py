"""Tests of the asset pipeline's writers and of the committed assets it produced.

Run with: /usr/bin/python3 -m unittest discover -s tools/art -p "test_*.py"
"""

import base64
import gzip
import io
import os
import plistlib
import random
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from unittest import mock

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import build_assets  # noqa: E402
import canvas as cv  # noqa: E402
import check_hazards  # noqa: E402
import check_names  # noqa: E402
import colour_vision  # noqa: E402
import figures  # noqa: E402
import palette  # noqa: E402
import sheets  # noqa: E402

ASSETS = os.environ.get("VORNACK_ASSETS", os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets"))
ALL_SHEETS = check_names.LAUNCH_SHEETS + check_names.SCREEN_SHEETS


def _image(w, h, seed):
    rng = random.Random(seed)
    img = Image.new("RGBA", (w, h))
    img.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.randrange(1, 256))
                 for _ in range(w * h)])
    return img


class PvrCczLayout(unittest.TestCase):
    def test_header_fields_sit_where_loaders_read_them(self):
        # Non-square, so a swapped width and height cannot pass.
        img = _image(5, 3, 1)
        data = sheets.texture_bytes(img, "t.pvr.ccz")
        self.assertEqual(data[:4], b"CCZ!")
        kind, version, reserved, length = struct.unpack(">HHII", data[4:16])
        self.assertEqual((kind, version, reserved), (0, 2, 0))
        pvr = zlib.decompress(data[16:])
        self.assertEqual(length, len(pvr))
        self.assertEqual(len(pvr), 52 + 5 * 3 * 4)
        self.assertEqual(struct.unpack("<I", pvr[0:4])[0], 0x03525650)
        self.assertEqual(struct.unpack("<I", pvr[4:8])[0], 0)
        self.assertEqual(pvr[8:16], b"rgba\x08\x08\x08\x08")
        colour_space, channel_type, height, width = struct.unpack("<IIII", pvr[16:32])
        self.assertEqual((colour_space, channel_type, height, width), (0, 0, 3, 5))
        self.assertEqual(struct.unpack("<IIIII", pvr[32:52]), (1, 1, 1, 1, 0))
        # Top row first, RGBA order.
        self.assertEqual(pvr[52:56], bytes(img.getpixel((0, 0))))
        self.assertEqual(pvr[52 + 4 * 5:56 + 4 * 5], bytes(img.getpixel((0, 1))))

    def test_reader_refuses_damaged_files(self):
        good = sheets.texture_bytes(_image(4, 2, 2), "t.pvr.ccz")
        pvr = zlib.decompress(good[16:])
        short = pvr[:-4]
        cases = {
            "magic": b"CCZ?" + good[4:],
            "length": good[:12] + struct.pack(">I", len(pvr) + 1) + good[16:],
            "pixel count": good[:12] + struct.pack(">I", len(short)) + zlib.compress(short),
        }
        for name, data in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    sheets.read_texture(data, "t.pvr.ccz")


class Packer(unittest.TestCase):
    def test_frames_keep_their_pixels_apart_and_inside(self):
        rng = random.Random(7)
        frames = {"f%02d.png" % i: _image(rng.randint(1, 90), rng.randint(1, 90), i)
                  for i in range(40)}
        frames["wide.png"] = _image(300, 4, 99)
        texture, rects = sheets.pack(frames)
        self.assertEqual(set(rects), set(frames))
        boxes = []
        for name, (x, y, w, h) in rects.items():
            self.assertEqual((w, h), frames[name].size)
            self.assertTrue(x >= 0 and y >= 0 and x + w <= texture.width and y + h <= texture.height)
            self.assertEqual(texture.crop((x, y, x + w, y + h)).tobytes(), frames[name].tobytes(), name)
            boxes.append((x, y, x + w + sheets.PADDING, y + h + sheets.PADDING, name))
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                apart = a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]
                self.assertTrue(apart, "%s and %s are closer than the padding" % (a[4], b[4]))

    def test_same_frames_give_the_same_texture(self):
        frames = {"a.png": _image(30, 20, 1), "b.png": _image(30, 20, 2), "c.png": _image(10, 50, 3)}
        first = sheets.pack(dict(frames))
        second = sheets.pack(dict(reversed(list(frames.items()))))
        self.assertEqual(first[1], second[1])
        self.assertEqual(first[0].tobytes(), second[0].tobytes())

    def test_exact_edges_come_back_from_single_precision_coordinates(self):
        def single(value):
            return struct.unpack("f", struct.pack("f", value))[0]

        def inexact_edges(texture, rects):
            out = []
            for name, (x, y, w, h) in rects.items():
                for edge, side in ((x, texture.width), (x + w, texture.width), (y, texture.height),
                                   (y + h, texture.height)):
                    if single(single(single(edge) / side) * side) != edge:
                        out.append((name, edge, side))
            return out

        inexact_plain_layouts = 0
        for seed in (3, 7, 11, 19):
            rng = random.Random(seed)
            frames = {"f%02d.png" % i: _image(rng.randint(20, 300), rng.randint(20, 300), i) for i in range(24)}
            with self.subTest(seed=seed):
                texture, rects = sheets.pack(frames, exact_edges=True)
                self.assertEqual(inexact_edges(texture, rects), [])
                for name, (x, y, w, h) in rects.items():
                    self.assertEqual(texture.crop((x, y, x + w, y + h)).tobytes(), frames[name].tobytes(), name)
                inexact_plain_layouts += bool(inexact_edges(*sheets.pack(frames)))
        # The cases are only worth having if a plain layout would have drawn from a wrong edge.
        self.assertGreater(inexact_plain_layouts, 0)

    def test_too_much_for_one_texture_is_an_error(self):
        frames = {"%d.png" % i: Image.new("RGBA", (1500, 1500)) for i in range(2)}
        with self.assertRaises(ValueError):
            sheets.pack(frames)


class NameCheck(unittest.TestCase):
    """The name check against small hand-made sheets."""

    SOUND = {
        "main_gameimage_1": ["main_enemy_1.png", "main_player_stay.png"],
        "main_gameimage_2": ["main_frame_pause.png"],
        "help_gameimage": ["help_help.png"],
        "title_gameimage": ["title_btn_tamsel.png"],
        "ending_gameimage": ["ending_btn_retry.png"],
    }
    NAMES = ["main_enemy_1.png", "main_player_stay.png", "main_frame_pause.png", "help_help.png",
             "title_btn_tamsel.png", "ending_btn_retry.png"]

    def _write(self, folder, layout, damage=None):
        images = os.path.join(folder, "images")
        os.makedirs(images, exist_ok=True)
        for sheet, names in layout.items():
            ext = ".pvr.ccz" if sheet == "main_gameimage_1" else ".png"
            frames = {n: _image(8, 8, i) for i, n in enumerate(names)}
            texture, rects = sheets.pack(frames)
            if damage == "outside" and sheet == "main_gameimage_2":
                rects = {n: (texture.width - 4, 0, 8, 8) for n in rects}
            size = texture.size if damage != "size" or sheet != "help_gameimage" else (128, 128)
            with open(os.path.join(images, sheet + ext), "wb") as f:
                f.write(sheets.texture_bytes(texture, ext))
            with open(os.path.join(images, sheet + ".plist"), "w") as f:
                f.write(sheets.plist_text(rects, sheet + ext, size))

    def test_sound_sheets_pass(self):
        with tempfile.TemporaryDirectory() as tmp:
            self._write(tmp, self.SOUND)
            self.assertEqual(check_names.check(tmp, self.NAMES), [])

    def test_faults_are_reported(self):
        def moved(name, src, dst):
            layout = {k: list(v) for k, v in self.SOUND.items()}
            layout[src].remove(name)
            layout[dst].append(name)
            return layout

        missing = {k: list(v) for k, v in self.SOUND.items()}
        missing["help_gameimage"] = []
        twice = {k: list(v) for k, v in self.SOUND.items()}
        twice["main_gameimage_2"].append("help_help.png")
        cases = [
            ("a frame missing", missing, None, "missing frame help_help.png"),
            ("an enemy outside the enemy texture",
             moved("main_enemy_1.png", "main_gameimage_1", "main_gameimage_2"), None,
             "frame main_enemy_1.png is in main_gameimage_2"),
            ("a title frame in a launch sheet",
             moved("title_btn_tamsel.png", "title_gameimage", "main_gameimage_2"), None,
             "frame title_btn_tamsel.png is in main_gameimage_2"),
            ("a play frame only on the title sheet",
             moved("main_frame_pause.png", "main_gameimage_2", "title_gameimage"), None,
             "frame main_frame_pause.png is in title_gameimage"),
            ("a frame in two sheets", twice, None, "help_help.png is in both"),
            ("a frame outside its texture", self.SOUND, "outside", "lies outside"),
            ("a texture of another size", self.SOUND, "size", "the description says 128x128"),
        ]
        for title, layout, damage, expected in cases:
            with self.subTest(title), tempfile.TemporaryDirectory() as tmp:
                self._write(tmp, layout, damage)
                problems = check_names.check(tmp, self.NAMES)
                self.assertTrue(any(expected in p for p in problems), problems)

    def test_malformed_descriptions_are_reported_not_raised(self):
        cases = [
            ("a root that is a list", b"<plist><array><integer>1</integer></array></plist>",
             "must be dictionaries"),
            ("a size that is a number",
             b"<plist><dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
             b"<key>size</key><integer>5</integer><key>textureFileName</key><string>t.png</string>"
             b"</dict></dict></plist>", "metadata lacks"),
            ("a frame that is a string",
             b"<plist><dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
             b"<key>size</key><string>{8,8}</string><key>textureFileName</key><string>t.png</string>"
             b"</dict><key>frames</key><dict><key>x.png</key><string>no</string></dict></dict></plist>",
             "frame x.png has no rectangle"),
            ("cut-off XML", b"<plist><dict><key>", "cannot read"),
        ]
        for title, text, expected in cases:
            with self.subTest(title), tempfile.TemporaryDirectory() as tmp:
                self._write(tmp, self.SOUND)
                with open(os.path.join(tmp, "images", "help_gameimage.plist"), "wb") as f:
                    f.write(text)
                problems = check_names.check(tmp, self.NAMES)
                self.assertTrue(any(expected in p for p in problems), problems)


class ColourVision(unittest.TestCase):
    def test_ciede2000_matches_the_published_test_pairs(self):
        # Pairs from Sharma, Wu and Dalal's CIEDE2000 test data (hue wrap-round, low chroma,
        # large lightness steps).
        cases = [
            ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
            ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
            ((50.0, 2.49, -0.001), (50.0, -2.49, 0.0009), 7.1792),
            ((50.0, 2.49, -0.001), (50.0, -2.49, 0.0011), 7.2195),
            ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
            ((50.0, 2.5, 0.0), (61.0, -5.0, 29.0), 22.8977),
            ((50.0, 2.5, 0.0), (56.0, -27.0, -3.0), 31.9030),
            ((50.0, 2.5, 0.0), (58.0, 24.0, 15.0), 19.4535),
            ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
        ]
        for lab1, lab2, expected in cases:
            with self.subTest(lab1=lab1, lab2=lab2):
                self.assertAlmostEqual(colour_vision.delta_e2000(lab1, lab2), expected, places=3)
                self.assertAlmostEqual(colour_vision.delta_e2000(lab2, lab1), expected, places=3)

    def test_greys_look_the_same_to_every_viewer(self):
        for grey in ((0, 0, 0), (128, 128, 128), (255, 255, 255)):
            for vision in colour_vision.VISIONS:
                with self.subTest(grey=grey, vision=vision):
                    seen = colour_vision.encode(colour_vision.simulate(grey, vision))
                    for got, want in zip(seen, grey):
                        self.assertLessEqual(abs(got - want), 1)

    def test_red_green_pairs_merge_and_blue_yellow_pairs_stay_apart(self):
        cases = [  # (colour, colour, they stay apart for dichromats)
            (palette.ORANGE, palette.GREEN, False),
            (palette.YELLOW, palette.LIME, False),
            (palette.BLUE, palette.YELLOW, True),
            (palette.NAVY, palette.WHITE, True),
        ]
        for a, b, apart in cases:
            self.assertGreater(colour_vision.seen_difference(a, b, "normal vision"), 25)
            for vision in ("protanopia", "deuteranopia"):
                with self.subTest(a=a, b=b, vision=vision):
                    d = colour_vision.seen_difference(a, b, vision)
                    if apart:
                        self.assertGreater(d, 40)
                    else:
                        self.assertLess(d, 10)


def _patched(body, spot, spot_share, size=10):
    """A square picture outlined in ink: `body` colour with `spot` covering about `spot_share` of
    the fill."""
    img = cv.new(size + 2, size + 2)
    cv.rect(img, 1, 1, size, size, body)
    cv.rect(img, 1, 1, size, int(round(size * spot_share)), spot)
    return cv.outline(img, palette.INK)


class HazardColourCheck(unittest.TestCase):
    GRASS = {"stage_tiles/grass_tuft": _patched(palette.GREEN, palette.LIME, 0.1)}

    def test_clashes_are_found_for_the_viewers_who_see_them(self):
        # (hazard picture, harmless pictures, visions named in the report; none: it passes)
        cases = {
            "spikes lit orange beside grass": (_patched(palette.RED, palette.ORANGE, 0.3), self.GRASS,
                                               {"protanopia", "deuteranopia"}),
            "a small orange light is no dominant colour": (_patched(palette.RED, palette.ORANGE, 0.1),
                                                           self.GRASS, set()),
            "a hazard in the sky's own blue": (_patched(palette.SKY, palette.RED, 0.1),
                                               {"play sky": palette.PLAY_SKY}, set(colour_vision.VISIONS)),
            "plum against dark stone": (_patched(palette.PLUM, palette.RED, 0.4),
                                        {"stage_tiles/stone": _patched(palette.GUNMETAL, palette.SLATE, 0.5)},
                                        {"protanopia", "deuteranopia"}),
            # Ink outlines the figures of both kinds; it never counts as a colour.
            "ink beside dark stone": (_patched(palette.RED, palette.RED, 0, size=3),
                                      {"stage_tiles/stone": cv.outline(_patched(palette.GUNMETAL, palette.SLATE, 0.5), palette.INK)},
                                      set()),
        }
        for title, (hazard, harmless, visions) in cases.items():
            with self.subTest(title):
                failing = set()
                for vision in colour_vision.VISIONS:
                    found = check_hazards.problems({"main_gameimage_1/main_x_1.png": hazard}, harmless, (vision,))
                    if found:
                        failing.add(vision)
                    for line in found:
                        self.assertTrue(line.startswith("main_gameimage_1/main_x_1.png: its #"), line)
                        self.assertIn(" of %s are " % next(iter(harmless)), line)
                        self.assertTrue(line.endswith("under %s (at least 12 needed)" % vision), line)
                self.assertEqual(failing, visions)

    def test_a_hazard_drawn_in_ink_alone_is_reported(self):
        img = cv.new(4, 4, palette.INK)
        self.assertEqual(check_hazards.problems({"stage_tiles/x": img}, self.GRASS),
                         ["stage_tiles/x: no colour besides the outline ink"])

    def test_the_build_stops_before_writing_when_a_hazard_clashes(self):
        drawn = figures.fire
        lit = lambda frame: cv.recolour(drawn(frame), {palette.RED: palette.ORANGE})
        with mock.patch.object(figures, "fire", lit), tempfile.TemporaryDirectory() as tmp:
            with self.assertRaises(build_assets.HazardColourError) as caught:
                build_assets.build(tmp, with_sound=False)
            self.assertEqual(os.listdir(tmp), [])
        self.assertTrue(all(line.startswith("main_gameimage_1/main_fire") for line in caught.exception.problems),
                        caught.exception.problems)

    def test_unreadable_sheets_are_one_line_and_no_crash(self):
        script = os.path.join(HERE, "check_hazards.py")
        cases = {"no sheets": {}, "a damaged sheet": {"main_gameimage_1.plist": b"<plist><dict><key>"},
                 "a damaged texture": {"main_gameimage_1.plist": open(os.path.join(ASSETS, "images", "main_gameimage_1.plist"), "rb").read(),
                                       "main_gameimage_1.pvr.ccz": b"CCZ!" + bytes(12)}}
        for title, files in cases.items():
            with self.subTest(title), tempfile.TemporaryDirectory() as tmp:
                os.makedirs(os.path.join(tmp, "images"))
                for name, data in files.items():
                    with open(os.path.join(tmp, "images", name), "wb") as f:
                        f.write(data)
                done = subprocess.run([sys.executable, script, "--assets", tmp], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stderr, "")
                lines = done.stdout.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("cannot read the sheets under %s" % tmp, lines[0])

    def test_committed_deadly_pictures_pass(self):
        found, count = check_hazards.check_committed(ASSETS)
        self.assertEqual(found, [])
        self.assertGreater(count, 30)


def _load_sheet(sheet):
    with open(os.path.join(ASSETS, "images", sheet + ".plist"), "rb") as f:
        data = plistlib.load(f)
    name = data["metadata"]["textureFileName"]
    with open(os.path.join(ASSETS, "images", name), "rb") as f:
        texture = sheets.read_texture(f.read(), name)
    frames = {}
    for frame, entry in data["frames"].items():
        x, y, w, h = (int(v) for v in re.findall(r"-?\d+", entry["frame"]))
        frames[frame] = texture.crop((x, y, x + w, y + h))
    return frames


HAZARD_PREFIXES = check_names.ENEMY_FAMILIES
# Pictures that show hazards among other things.
HAZARD_SCENES = {"title_back_3.png", "help_help.png"}


def _art(img):
    """A frame back at art resolution (one pixel per 2 x 2 block)."""
    return img.resize((img.width // 2, img.height // 2), Image.NEAREST)


class CommittedSheets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames = {}
        for sheet in ALL_SHEETS:
            for name, img in _load_sheet(sheet).items():
                cls.frames[name] = img

    def test_pixels_are_whole_art_pixels_in_the_palette(self):
        allowed = set(palette.ALL)
        for name, img in self.frames.items():
            with self.subTest(name):
                self.assertTrue(img.width % 2 == 0 and img.height % 2 == 0)
                art = _art(img)
                self.assertEqual(art.resize(img.size, Image.NEAREST).tobytes(), img.tobytes(),
                                 "not drawn on 2 x 2 art pixels")
                colours = {c[:3] for _, c in art.getcolors(1 << 20) if c[3]}
                self.assertLessEqual(colours, allowed, "colours outside the palette")

    def test_warm_colours_mark_hazards_only(self):
        hazard = palette.HAZARD
        for name, img in self.frames.items():
            colours = {c[:3] for _, c in _art(img).getcolors(1 << 20) if c[3]}
            is_hazard = name.startswith(HAZARD_PREFIXES)
            with self.subTest(name):
                if is_hazard:
                    counts = [(n, c[:3]) for n, c in _art(img).getcolors(1 << 20) if c[3]]
                    warm = sum(n for n, c in counts if c in hazard or c == palette.YELLOW)
                    body = sum(n for n, c in counts if c != palette.INK)
                    self.assertGreater(warm, body * 0.6, "a hazard must look warm")
                elif name not in HAZARD_SCENES:
                    self.assertFalse(colours & hazard, "warm hazard colours on a non-hazard")

    def test_figures_have_a_dark_outline(self):
        figures = [n for n in self.frames if n.startswith(HAZARD_PREFIXES + ("main_player_", "main_goal_"))]
        self.assertGreater(len(figures), 30)
        for name in figures:
            art = _art(self.frames[name])
            px = art.load()
            w, h = art.size
            with self.subTest(name):
                for y in range(h):
                    for x in range(w):
                        if not px[x, y][3]:
                            continue
                        edge = any(not (0 <= x + dx < w and 0 <= y + dy < h) or not px[x + dx, y + dy][3]
                                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                        if edge:
                            self.assertEqual(px[x, y][:3], palette.INK, "(%d, %d)" % (x, y))

    def test_sizes_the_play_relies_on(self):
        # Collisions use the frames' boxes: every player frame the same size, enemies one tile
        # unless a fire line sized by its object (ratio n: one tile wide, n tiles tall).
        for name, img in self.frames.items():
            with self.subTest(name):
                if name.startswith("main_player_"):
                    self.assertEqual(img.size, (48, 64))
                elif name.startswith("main_fireline_"):
                    ratio = int(name.split("_")[2])
                    self.assertEqual(img.size, (32, 32 * ratio))
                elif name.startswith(HAZARD_PREFIXES) or name.startswith("main_item_"):
                    self.assertEqual(img.size, (32, 32))
        # Backdrops are scaled by the screen's background rate, so they are one design screen.
        for name in ("main_select_back.png", "title_back_1.png", "help_back.png", "ending_back_1_1.png",
                     "ending_back_1_2.png", "ending_back_1_3.png", "ending_back_2_1.png",
                     "ending_back_2_2.png"):
            with self.subTest(name):
                self.assertEqual(self.frames[name].size, (640, 960))

    def test_fire_line_pictures_exist_for_each_ratio_in_pairs(self):
        ratios = {int(n.split("_")[2]) for n in self.frames if n.startswith("main_fireline_")}
        self.assertTrue(set(range(1, 9)) <= ratios)
        for n in ratios:
            self.assertIn("main_fireline_%d_1.png" % n, self.frames)
            self.assertIn("main_fireline_%d_2.png" % n, self.frames)


def _runs(row):
    """(start, end) of each stretch of opaque pixels in a row of alpha values."""
    runs, start = [], None
    for x, a in enumerate(list(row) + [0]):
        if a and start is None:
            start = x
        elif not a and start is not None:
            runs.append((start, x))
            start = None
    return runs


def _points(img):
    """Widths of the silhouette's tops, scanning down: a stretch of a row that touches none of the
    row above starts a top. Spikes start at one pixel; rounded shapes start wider."""
    alpha = img.getchannel("A")
    w, h = img.size
    tops, above = [], []
    for y in range(h):
        runs = _runs(alpha.getpixel((x, y)) for x in range(w))
        for a, b in runs:
            if not any(a < d and c < b for c, d in above):
                tops.append(b - a)
        above = runs
    return tops


class CommittedShapeCues(unittest.TestCase):
    """Deadly things read by their shapes, which harmless scenery does not share."""

    @classmethod
    def setUpClass(cls):
        cls.tiles = {name: _art(img) for name, img in check_hazards.committed_tiles(ASSETS).items()}
        cls.frames = _load_sheet("main_gameimage_1")

    def test_spikes_end_in_points_and_grass_does_not(self):
        # (tile, turn that stands it upright, drawn with sharp points)
        cases = [("spikes_up", 0, True), ("spikes_down", 180, True), ("spikes_left", -90, True),
                 ("spikes_right", 90, True), ("lava_top", 0, True), ("grass_tuft", 0, False),
                 ("rock", 0, False), ("bg_near_2.png", 0, False)]
        for name, turn, sharp in cases:
            img = self.tiles[name] if name in self.tiles else _art(self.frames[name])
            with self.subTest(name):
                tops = _points(img.rotate(turn, expand=True))
                if sharp:
                    self.assertGreaterEqual(len(tops), 2, tops)
                    self.assertEqual(set(tops), {1}, tops)
                else:
                    self.assertTrue(all(t >= 2 for t in tops), tops)

    def test_deadly_tiles_are_rimmed_in_ink_and_harmless_scenery_is_not(self):
        cases = {"spikes_up": True, "spikes_down": True, "spikes_left": True, "spikes_right": True,
                 "lava_top": True, "grass_tuft": False, "flower": False, "rock": False, "arrow_sign": False,
                 "kick_post": False, "jet_post": False, "goal_post": False}
        for name, inked in cases.items():
            img = self.tiles[name]
            px = img.load()
            w, h = img.size
            rim = [px[x, y][:3] for y in range(h) for x in range(w) if px[x, y][3] and any(
                0 <= x + dx < w and 0 <= y + dy < h and not px[x + dx, y + dy][3]
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
            with self.subTest(name):
                self.assertTrue(rim)
                if inked:
                    self.assertEqual(set(rim), {palette.INK})
                else:
                    self.assertNotIn(palette.INK, rim)

    def test_enemies_carry_a_dark_pattern_inside_their_outline(self):
        enemies = [n for n in self.frames if n.startswith(("main_enemy_", "main_toge_ball_"))]
        self.assertGreaterEqual(len(enemies), 9)
        for name in enemies:
            img = _art(self.frames[name])
            px = img.load()
            w, h = img.size
            inner = sum(1 for y in range(1, h - 1) for x in range(1, w - 1)
                        if px[x, y][3] and px[x, y][:3] == palette.INK
                        and all(px[x + dx, y + dy][3] for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))))
            with self.subTest(name):
                self.assertGreaterEqual(inner, 4)


def _read_fnt(name):
    with open(os.path.join(ASSETS, "fonts", name), encoding="utf-8") as f:
        lines = f.read().splitlines()
    fields = []
    for line in lines:
        tag, _, rest = line.partition(" ")
        fields.append((tag, dict(re.findall(r'(\w+)=("[^"]*"|\S+)', rest))))
    return fields


class CommittedTileset(unittest.TestCase):
    def test_every_tile_is_framed_by_its_own_edge_pixels(self):
        # A renderer that samples one texel past a tile's edge must find the tile's own colour.
        tsx = open(os.path.join(ASSETS, "data", "stage_tiles.tsx"), encoding="utf-8").read()
        head = dict(re.findall(r'(\w+)="([^"]*)"', tsx.split("<image", 1)[0].split("<tileset", 1)[1]))
        margin, spacing, side = int(head["margin"]), int(head["spacing"]), int(head["tilewidth"])
        columns, count = int(head["columns"]), int(head["tilecount"])
        self.assertEqual((margin, spacing), (1, 2))
        img = Image.open(os.path.join(ASSETS, "images", "stage", "stage_tiles.png")).convert("RGBA")
        rows = (count + columns - 1) // columns
        self.assertEqual(img.size, (2 * margin + columns * side + (columns - 1) * spacing,
                                    2 * margin + rows * side + (rows - 1) * spacing))
        for i in range(count):
            x0, y0 = margin + (i % columns) * (side + spacing), margin + (i // columns) * (side + spacing)
            with self.subTest(tile=i):
                for k in range(side):
                    for (inside, outside) in (((x0 + k, y0), (x0 + k, y0 - 1)),
                                              ((x0 + k, y0 + side - 1), (x0 + k, y0 + side)),
                                              ((x0, y0 + k), (x0 - 1, y0 + k)),
                                              ((x0 + side - 1, y0 + k), (x0 + side, y0 + k))):
                        self.assertEqual(img.getpixel(outside), img.getpixel(inside), (inside, outside))
                for (cx, cy) in ((x0, y0), (x0 + side - 1, y0), (x0, y0 + side - 1), (x0 + side - 1, y0 + side - 1)):
                    dx, dy = (-1 if cx == x0 else 1), (-1 if cy == y0 else 1)
                    self.assertEqual(img.getpixel((cx + dx, cy + dy)), img.getpixel((cx, cy)), "corner")


class CommittedFonts(unittest.TestCase):
    REQUIRED = set("0123456789 s%") | set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,!?")

    def test_bitmap_fonts_hold_every_needed_glyph_inside_their_page(self):
        for font in ("ending_font.fnt", "time_font_white.fnt"):
            with self.subTest(font):
                fields = _read_fnt(font)
                common = next(f for t, f in fields if t == "common")
                page = next(f for t, f in fields if t == "page")
                chars = [f for t, f in fields if t == "char"]
                count = next(f for t, f in fields if t == "chars")
                self.assertEqual(int(count["count"]), len(chars))
                with Image.open(os.path.join(ASSETS, "fonts", page["file"].strip('"'))) as page_img:
                    page_size = page_img.size
                self.assertEqual(page_size, (int(common["scaleW"]), int(common["scaleH"])))
                have = {chr(int(c["id"])) for c in chars}
                self.assertLessEqual(self.REQUIRED, have)
                line_height = int(common["lineHeight"])
                for c in chars:
                    x, y, w, h = (int(c[k]) for k in ("x", "y", "width", "height"))
                    self.assertTrue(x + w <= page_size[0] and y + h <= page_size[1], c["id"])
                    self.assertGreater(int(c["xadvance"]), 0, c["id"])
                    if chr(int(c["id"])) != " ":
                        self.assertGreater(w * h, 0, c["id"])
                        # Glyphs sit on the line: none hangs far above its top or below its foot.
                        self.assertGreaterEqual(int(c["yoffset"]), -8, c["id"])
                        self.assertLessEqual(int(c["yoffset"]) + h, line_height + 8, c["id"])

    def test_the_ending_font_draws_its_s_as_a_percent_sign(self):
        # The lost run's labels read "45 s"; they must show a percentage. The "s" glyph has the
        # shape of the font's own "%" (smaller, no wider than a letter), on the digits' baseline.
        fields = _read_fnt("ending_font.fnt")
        chars = {chr(int(f["id"])): f for t, f in fields if t == "char"}
        page = next(f for t, f in fields if t == "page")["file"].strip('"')

        def shape(ch, size):
            x, y, w, h = (int(chars[ch][k]) for k in ("x", "y", "width", "height"))
            with Image.open(os.path.join(ASSETS, "fonts", page)) as img:
                glyph = img.convert("RGBA").crop((x, y, x + w, y + h)).resize(size, Image.NEAREST)
            # The bright fill inside the dark outline draws the character.
            return [a > 0 and r + g + b > 384 for r, g, b, a in glyph.getdata()]

        def likeness(a, b):
            return sum(p == q for p, q in zip(a, b)) / len(a)

        size = (24, 24)
        self.assertGreater(likeness(shape("s", size), shape("%", size)), 0.8)
        self.assertLess(likeness(shape("a", size), shape("%", size)), 0.75)  # the measure tells glyphs apart
        self.assertLessEqual(int(chars["s"]["xadvance"]), int(chars["a"]["xadvance"]))
        bottom = lambda ch: int(chars[ch]["yoffset"]) + int(chars[ch]["height"])
        self.assertLessEqual(abs(bottom("s") - bottom("4")), 4)

    def test_truetype_copies_carry_japanese_kana_and_a_licence(self):
        from PIL import ImageFont
        for name in ("Tamsel_Basic.ttf", "PixelMplus10-Regular.ttf"):
            with self.subTest(name):
                font = ImageFont.truetype(os.path.join(ASSETS, "fonts", name), 32)
                # A kana and a kanji from the share texts draw something.
                for ch in "ゴ神":
                    self.assertIsNotNone(font.getmask(ch).getbbox(), ch)
                licence = os.path.join(ASSETS, "LICENSES", name + ".txt")
                with open(licence, encoding="utf-8") as f:
                    self.assertIn("Open Font License", f.read())


class CommittedParticle(unittest.TestCase):
    def test_confetti_description(self):
        with open(os.path.join(ASSETS, "particle", "ending_particle.plist"), "rb") as f:
            data = plistlib.load(f)
        keys = ["maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                "speedVariance", "gravityx", "gravityy", "particleLifespan", "startParticleSize",
                "finishParticleSize", "sourcePositionx", "sourcePositiony", "sourcePositionVariancex",
                "sourcePositionVariancey", "blendFuncSource", "blendFuncDestination"]
        for channel in ("Red", "Green", "Blue", "Alpha"):
            keys += ["startColor" + channel, "startColorVariance" + channel,
                     "finishColor" + channel, "finishColorVariance" + channel]
        for key in keys:
            self.assertIn(key, data)
        self.assertEqual(data["emitterType"], 0)
        self.assertGreater(data["maxParticles"], 0)
        # Released above the screen, the pieces must fall: downwards and pulled down.
        self.assertAlmostEqual(data["angle"], 270.0)
        self.assertLess(data["gravityy"], 0)
        embedded = gzip.decompress(base64.b64decode(data["textureImageData"]))
        with open(os.path.join(ASSETS, "particle", data["textureFileName"]), "rb") as f:
            self.assertEqual(embedded, f.read())
        with Image.open(io.BytesIO(embedded)) as img:
            self.assertEqual(img.format, "PNG")


def _levels(path):
    text = subprocess.run(["sox", path, "-n", "stats"], stderr=subprocess.PIPE, text=True,
                          check=True).stderr
    peak = float(re.search(r"Pk lev dB\s+(\S+)", text).group(1))
    rms = float(re.search(r"RMS lev dB\s+(\S+)", text).group(1))
    return peak, rms


def _edge_rms(path, seconds):
    """RMS level (dBFS) of the first and of the last `seconds` of sound, after the digital
    silence that the encoder's delay and padding add at both ends."""
    out = []
    skip = ["silence", "1", "1", "-80d"]
    for trim in (skip + ["trim", "0", str(seconds)], ["reverse"] + skip + ["trim", "0", str(seconds)]):
        text = subprocess.run(["sox", path, "-n"] + trim + ["stats"], stderr=subprocess.PIPE,
                              text=True, check=True).stderr
        value = re.search(r"RMS lev dB\s+(\S+)", text).group(1)
        out.append(float("-inf") if value == "-inf" else float(value))
    return out


class CommittedSounds(unittest.TestCase):
    EFFECTS = ["SE_Button", "SE_Foot_L", "SE_Foot_R", "SE_Jump", "SE_Superjump", "SE_Jump2", "SE_Jet",
               "SE_Dead", "SE_Item", "SE_Tunnel", "SE_Bestscore", "SE_Missile", "Jingle_HighScore"]
    MUSIC = ["BGM_Title", "BGM_InGame", "BGM_Result"]

    def test_effects_peak_near_minus_3_dbfs(self):
        for name in self.EFFECTS:
            with self.subTest(name):
                peak, _ = _levels(os.path.join(ASSETS, "sounds", name + ".mp3"))
                self.assertTrue(-5.0 <= peak <= -1.0, peak)

    def test_music_sits_below_the_effects_and_loops_quietly(self):
        for name in self.MUSIC:
            path = os.path.join(ASSETS, "sounds", name + ".mp3")
            with self.subTest(name):
                peak, rms = _levels(path)
                self.assertTrue(-13.5 <= rms <= -10.5, rms)
                self.assertLess(peak, -0.5)
                start, end = _edge_rms(path, 0.01)
                self.assertLess(start, rms - 12, "loop start")
                self.assertLess(end, rms - 12, "loop end")


if __name__ == "__main__":
    unittest.main()
