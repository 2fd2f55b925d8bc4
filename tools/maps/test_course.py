"""The section model and its TMX writer: geometry in tiles becomes the pixels Tiled and the game read."""

import os
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import course  # noqa: E402
from course import Section, GROUND, HEIGHT, TILE_PX, CHUNK  # noqa: E402


def groups(section):
    root = ET.fromstring(section.to_tmx())
    return root, {g.get("name"): g.findall("object") for g in root.findall("objectgroup")}


class GroundTest(unittest.TestCase):
    def test_ground_rects_cover_each_column_once_and_stay_narrow(self):
        cases = [  # (pits, raised runs) on a 23-tile section
            ([], []),
            ([(5, 3)], []),
            ([(0, 2), (21, 2)], [(9, 7, 2)]),
            ([(10, 1)], [(3, 1, 1), (4, 9, 6)]),
        ]
        for pits, raised in cases:
            with self.subTest(pits=pits, raised=raised):
                s = Section(23)
                for (x, w) in pits:
                    s.pit(x, w)
                for (x, w, rows) in raised:
                    s.raise_ground(x, w, rows)
                covered = {}
                for (x, y, w, h) in s.ground_rects():
                    self.assertLessEqual(w, CHUNK)
                    self.assertEqual(y, 0)
                    for c in range(x, x + w):
                        self.assertNotIn(c, covered)
                        covered[c] = h
                self.assertEqual(covered, {c: top for c, top in enumerate(s.ground) if top > 0})

    def test_platforms_are_cut_too(self):
        s = Section(20)
        s.platform(3, 12, 9)
        platforms = [r for r in s.ground_rects() if r[1] == 12]
        self.assertEqual(sum(w for (_, _, w, _) in platforms), 9)
        self.assertTrue(all(w <= CHUNK and h == 1 for (_, _, w, h) in platforms))


class TmxTest(unittest.TestCase):
    def test_objects_are_written_from_the_top_left_in_pixels(self):
        s = Section(10)
        s.trigger("Player", 2, GROUND + 1)
        s.fireline(6, GROUND, 3)
        s.spike_row(4, 2)
        _, g = groups(s)
        player = g["trigger"][0]
        self.assertEqual((player.get("type"), player.get("x"), player.get("y")),
                         ("Player", str(2 * TILE_PX), str((HEIGHT - GROUND - 2) * TILE_PX)))
        fire = g["enemy"][0]
        self.assertEqual((fire.get("type"), fire.get("name")), ("32", "main_fireline_3_1.png"))
        self.assertEqual(int(fire.get("y")) + int(fire.get("height")), (HEIGHT - GROUND) * TILE_PX)
        self.assertEqual(int(fire.get("height")) // int(fire.get("width")), 3)
        spikes = g["ng"][0]
        # The deadly box stands on the ground's top and stays inside the two spike tiles.
        self.assertEqual(int(spikes.get("y")) + int(spikes.get("height")), (HEIGHT - GROUND) * TILE_PX)
        self.assertGreater(int(spikes.get("x")), 4 * TILE_PX)
        self.assertLess(int(spikes.get("x")) + int(spikes.get("width")), 6 * TILE_PX)

    def test_scripts_and_flips_become_properties(self):
        s = Section(10)
        s.enemy("main_enemy_1.png", 3, GROUND, action=1, info="1s0s-96,0", wait2=0.25, end=0.5)
        s.enemy("main_enemy_1.png", 5, GROUND)
        s.background("bg_near_2.png", 0, 0, 144, 64, 24, flip=True)
        _, g = groups(s)
        props = {p.get("name"): p.get("value") for p in g["enemy"][0].iter("property")}
        self.assertEqual(props, {"ActionType": "1", "stringActionInfo": "1s0s-96,0", "ActionWait2DelayTime": "0.25",
                                 "ActionEndDelayTime": "0.5", "ActionFirstDelayTime": "0"})
        self.assertEqual(list(g["enemy"][1].iter("property")), [])
        flip = g["background"][0].find("properties/property")
        self.assertEqual((flip.get("name"), flip.get("type"), flip.get("value")), ("flipX", "int", "1"))

    def test_layers_hold_the_tiles_row_by_row_from_the_top(self):
        s = Section(6)
        s.pit(2, 2)
        root, _ = groups(s)
        ground = next(l for l in root.findall("layer") if l.get("name") == "ground")
        rows = [r.rstrip(",").split(",") for r in ground.find("data").text.strip().split("\n")]
        self.assertEqual(len(rows), HEIGHT)
        top = rows[HEIGHT - GROUND]  # the ground's top row, counted from the map's top
        self.assertEqual(top[1], str(course.T_TOP_RIGHT + 1))
        self.assertEqual(top[2:4], ["0", "0"])
        self.assertEqual(top[4], str(course.T_TOP_LEFT + 1))
        self.assertTrue(all(v == "0" for v in rows[HEIGHT - GROUND - 1]))


if __name__ == "__main__":
    unittest.main()
