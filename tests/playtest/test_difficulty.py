"""The difficulty table's target checks, on small hand-made reports.

Run with: /usr/bin/python3 -m unittest discover -s tests/playtest -p "test_*.py"
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import difficulty  # noqa: E402


def stage(number, narrowest, median, early, sections):
    return {"stage": number, "runSeconds": 30.0, "inputs": 9, "points": 9, "narrowest": narrowest,
            "median": median, "narrowestInFirst10s": early,
            "sections": {str(k): {"points": 1, "narrowest": v, "median": v} for k, v in sections.items()}}


def good():
    return {1: stage(1, 13, 20, 20, {1: 22, 2: 20, 3: 13}),
            2: stage(2, 9, 16, 14, {1: 16, 2: 17, 3: 9}),
            3: stage(3, 6, 12, 12, {1: 14, 3: 8, 4: 6})}


def failed(stages):
    return [what for what, ok, _ in difficulty.verdicts(stages) if not ok]


class Verdicts(unittest.TestCase):
    def test_a_curve_that_meets_every_target(self):
        self.assertEqual(failed(good()), [])

    def test_each_target_fails_on_its_own(self):
        cases = [
            ("stage 1 too narrow", lambda s: s[1].update(narrowest=11), "stage 1: narrowest"),
            ("stage 2 too wide", lambda s: s[2].update(narrowest=10), "stage 2: narrowest"),
            ("stage 3 too narrow", lambda s: s[3].update(narrowest=4), "stage 3: narrowest"),
            ("medians not falling", lambda s: s[3].update(median=16), "median window falls"),
            ("a later section easier by 3", lambda s: s[2]["sections"]["2"].update(narrowest=19),
             "stage 2: no section narrower"),
            ("a hard start", lambda s: s[3].update(narrowestInFirst10s=11), "stage 3: no window under 12"),
        ]
        for label, spoil, target in cases:
            with self.subTest(label):
                stages = good()
                spoil(stages)
                self.assertEqual(len(failed(stages)), 1, failed(stages))
                self.assertIn(target, failed(stages)[0])

    def test_sections_without_points_are_skipped_and_a_missing_stage_fails(self):
        stages = good()
        self.assertNotIn("2", stages[3]["sections"])  # sections 1 and 3 are compared
        del stages[2]
        self.assertIn("stage 2: narrowest window 8 to 9 frames", failed(stages))


if __name__ == "__main__":
    unittest.main()
