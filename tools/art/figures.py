"""Everything on the play field except the player: enemies, hazards, items, goal, effects, marker.

Hazards use only the warm reds and oranges (with yellow cores and dark outlines); items are cool
or green with a one-pixel light glow outside their outline.
"""

import math

import canvas as cv
from palette import (BLUE, CYAN, GREEN, GUNMETAL, INK, LIME, NAVY, ORANGE, PLUM, RED, SILVER, SKY,
                     SLATE, TEAL, WHITE, YELLOW)

TILE = 16
FIRELINE_RATIOS = range(1, 11)  # height-to-width ratios with a fire-line picture


def _eye(img, x, y, look=1):
    cv.rect(img, x, y, 3, 3, YELLOW)
    cv.rect(img, x + (1 if look > 0 else 0), y + 1, 2, 2, INK)


def blob(frame):
    """A red blob with angry eyes, fangs and a dark-spotted back; frame 2 is squashed."""
    img = cv.new(TILE, TILE)
    if frame == 1:
        top, height, inset = 3, 12, 2
    else:
        top, height, inset = 5, 10, 1
    w = TILE - 2 * inset
    cv.ellipse(img, inset, top, w, height, PLUM)
    cv.ellipse(img, inset, top, w, height - 1, RED)
    cv.hline(img, inset + 4, top + 1, w - 8, ORANGE)
    # Its own pattern: dark spots along the back.
    for sx in (inset + 1, inset + w - 3):
        cv.rect(img, sx, top + height // 2 + 1, 2, 2, INK)
    cv.put(img, 7, top, INK)
    cv.put(img, 8, top, INK)
    eye_y = top + 3
    for ex in (4, 9):
        cv.rect(img, ex, eye_y, 3, 3, YELLOW)
        cv.rect(img, ex + (1 if ex < 8 else 0), eye_y + 1, 2, 2, INK)
    # Brows slanting down to the middle.
    for ex, step in ((4, 1), (11, -1)):
        for i in range(3):
            cv.put(img, ex + i * step, eye_y - 1 + i // 2, INK)
    # A wide mouth with two fangs.
    cv.hline(img, 5, eye_y + 5, 6, INK)
    cv.put(img, 6, eye_y + 6, YELLOW)
    cv.put(img, 9, eye_y + 6, YELLOW)
    return cv.outline(img, INK)


def bird(frame):
    """A red bird with a dagger beak and a dark-barred wing that beats between the frames."""
    img = cv.new(TILE, TILE)
    cv.ellipse(img, 3, 5, 10, 8, RED)
    cv.hline(img, 6, 12, 5, PLUM)
    # Beak pointing left, towards the player.
    cv.polygon(img, [(3, 7), (1, 9), (3, 10)], YELLOW)
    _eye(img, 4, 6, -1)
    # A forked tail.
    for x, y in ((12, 7), (12, 8), (12, 9), (13, 6), (13, 7), (13, 9), (13, 10), (14, 5), (14, 11)):
        cv.put(img, x, y, RED)
    if frame == 1:
        wing = [(6, 7), (13, 1), (11, 8)]
        bars = [(10, 3), (9, 5)]
    else:
        wing = [(6, 9), (13, 14), (11, 8)]
        bars = [(10, 12), (9, 10)]
    cv.polygon(img, wing, RED)
    for bx, by in bars:
        cv.hline(img, bx, by, 2, INK)
    cv.put(img, 11, 8 if frame == 1 else 9, ORANGE)
    return cv.outline(img, INK)


def missile(frame):
    """A pointed red shell with dark warning bands and sharp fins."""
    img = cv.new(TILE, TILE)
    cv.rect(img, 4, 5, 8, 6, RED)
    cv.polygon(img, [(4, 5), (1, 8), (4, 10)], RED)
    cv.put(img, 1, 8, YELLOW)
    cv.hline(img, 4, 6, 7, ORANGE)
    for bx in (5, 8):
        cv.vline(img, bx, 5, 6, INK)
    # Fins.
    cv.polygon(img, [(9, 5), (12, 1), (12, 5)], RED)
    cv.polygon(img, [(9, 10), (12, 14), (12, 10)], RED)
    # Exhaust flickering between the two frames.
    length = 1 if frame == 1 else 2
    cv.rect(img, 12, 6, length + 1, 4, ORANGE)
    cv.rect(img, 12, 7, length, 2, YELLOW)
    return cv.outline(img, INK)


def toge_ball(frame):
    """A spiked ball whose spikes grow from frame 1 to 3; a dark ring parts the ball from them."""
    img = cv.new(TILE, TILE)
    c = 7.5
    base = 2.5
    tip = (5.5, 6.0, 6.5)[frame - 1]  # the longest tips still leave room for the outline
    for k in range(8):
        a = k * math.pi / 4 + math.pi / 8
        ux, uy = math.cos(a), math.sin(a)
        px, py = -uy, ux
        points = [(c + ux * tip, c + uy * tip),
                  (c + ux * base + px * 1.8, c + uy * base + py * 1.8),
                  (c + ux * base - px * 1.8, c + uy * base - py * 1.8)]
        cv.polygon(img, [(round(x), round(y)) for x, y in points], RED)
        cv.put(img, int(math.floor(c + ux * tip + 0.5)), int(math.floor(c + uy * tip + 0.5)), YELLOW)
    cv.ellipse(img, 4, 4, 8, 8, INK)
    cv.ellipse(img, 5, 5, 6, 6, RED)
    # A dark cross on the ball: its pattern.
    cv.hline(img, 6, 8, 4, PLUM)
    cv.vline(img, 8, 6, 4, PLUM)
    cv.put(img, 6, 6, ORANGE)
    return cv.outline(img, INK)


_FLAMES = ([
    "................",
    ".......R........",
    ".......R....R...",
    "...R..RR....R...",
    "...R..RRR..RR...",
    "...RR.RRR..RR...",
    "..RRR.RRRRRRR...",
    "..RRRRRRRRRRRR..",
    "..RRRRROORRRRR..",
    ".RRRRROOORRRRR..",
    ".RRRROOOYOORRRR.",
    ".RRROOYYYOORRRR.",
    ".RRROOYYYYORRR..",
    "..RRROOYYOORRR..",
    "...RRRROORRRR...",
    "................",
], [
    "................",
    "..........R.....",
    "...R......R.....",
    "...R.....RR.....",
    "...RR...RRR..R..",
    "..RRR..RRRR..R..",
    "..RRR..RRRR.RR..",
    "..RRRR.RRRRRRR..",
    "..RRRRRRROORRR..",
    ".RRRRRROOORRRRR.",
    ".RRRRROOYOORRRR.",
    ".RRRROOYYYOORRR.",
    ".RRRROYYYYOORR..",
    "..RRROOYYOORRR..",
    "...RRRROORRRR...",
    "................",
])


def _flame(frame):
    """Pointed tongues round a hot core; the two frames swap the tongues' heights."""
    return cv.from_ascii(_FLAMES[frame - 1], {"R": RED, "O": ORANGE, "Y": YELLOW})


def fire(frame):
    return cv.outline(_flame(frame), INK)


def fireline(ratio, frame):
    """A column of flames one tile wide and `ratio` tiles tall, neighbours flickering in turn."""
    w, h = TILE, TILE * ratio
    img = cv.new(w, h)
    # The dark chain that ties the flames into one bar.
    cv.rect(img, 6, 3, 4, h - 6, PLUM)
    cv.rect(img, 7, 3, 2, h - 6, RED)
    for k in range(ratio):
        cv.paste(img, _flame(1 + (k + frame) % 2), 0, k * TILE)
    return cv.outline(_fit(img), INK)


def _fit(img):
    """Clears the outermost ring so the outline added next stays inside the frame."""
    w, h = img.size
    px = img.load()
    for x in range(w):
        px[x, 0] = (0, 0, 0, 0)
        px[x, h - 1] = (0, 0, 0, 0)
    for y in range(h):
        px[0, y] = (0, 0, 0, 0)
        px[w - 1, y] = (0, 0, 0, 0)
    return img


def _glow(img, colour):
    """Ink outline, then a light outline outside it: how items glow."""
    cv.outline(img, INK)
    return cv.outline(img, colour)


def item_jet():
    img = cv.new(TILE, TILE)
    cv.rounded(img, 4, 2, 8, 9, 2, SLATE)
    cv.rect(img, 5, 3, 2, 7, SILVER)
    cv.rect(img, 9, 4, 2, 2, CYAN)
    cv.rect(img, 5, 11, 2, 1, GUNMETAL)
    cv.rect(img, 9, 11, 2, 1, GUNMETAL)
    _glow(img, CYAN)
    cv.rect(img, 5, 13, 2, 2, SKY)
    cv.rect(img, 9, 13, 2, 2, SKY)
    cv.put(img, 5, 13, CYAN)
    cv.put(img, 9, 13, CYAN)
    return img


def item_kick():
    img = cv.new(TILE, TILE)
    # A boot pointing right with speed lines.
    cv.rect(img, 5, 3, 5, 7, BLUE)
    cv.rect(img, 5, 9, 8, 3, BLUE)
    cv.rect(img, 5, 12, 8, 1, NAVY)
    cv.rect(img, 6, 4, 2, 5, SKY)
    cv.hline(img, 5, 3, 5, CYAN)
    _glow(img, LIME)
    cv.hline(img, 0, 6, 3, LIME)
    cv.hline(img, 1, 9, 2, LIME)
    return img


def jump_item(frame):
    img = cv.new(TILE, TILE)
    if frame == 1:
        cv.ellipse(img, 2, 2, 12, 12, GREEN)
        cv.ellipse(img, 3, 2, 10, 9, LIME)
        # Double chevron pointing up.
        for base, colour in ((6, TEAL), (9, TEAL)):
            cv.put(img, 7, base - 2, colour)
            cv.put(img, 8, base - 2, colour)
            cv.hline(img, 6, base - 1, 4, colour)
            cv.put(img, 5, base, colour)
            cv.put(img, 10, base, colour)
        cv.rect(img, 4, 4, 2, 2, YELLOW)
        return _glow(img, YELLOW)
    # Taken: a burst of light that stays where the item was.
    img = cv.new(TILE, TILE)
    for k in range(8):
        a = k * math.pi / 4
        r0, r1 = (3, 7) if k % 2 == 0 else (4, 6)
        for r in range(r0, r1 + 1):
            cv.put(img, int(round(7.5 + math.cos(a) * r)), int(round(7.5 + math.sin(a) * r)),
                   YELLOW if r < r1 else LIME)
    cv.rect(img, 7, 7, 2, 2, YELLOW)
    return img


def goal(frame):
    w, h = 32, 48
    img = cv.new(w, h)
    pole_x = 15
    cv.rect(img, pole_x, 4, 2, h - 7, SILVER)
    cv.vline(img, pole_x + 1, 4, h - 7, SLATE)
    cv.ellipse(img, pole_x - 1, 1, 4, 4, YELLOW)
    cv.rect(img, pole_x - 3, h - 4, 8, 3, SLATE)
    cv.hline(img, pole_x - 3, h - 4, 8, SILVER)
    # Waving flag: each column follows a sine, half a wave apart between the two frames.
    phase = 0.0 if frame == 1 else math.pi

    def wave(column):
        return int(round(math.sin(column * 0.6 + phase) * 1.5))

    for x in range(0, 13):
        top = 6 + wave(x)
        for y in range(top, top + 10):
            colour = LIME if y < top + 5 else GREEN
            cv.put(img, pole_x + 2 + x, y, colour)
    # A star riding on the flag's wave.
    sx, sy = pole_x + 8, 10 + wave(6)
    for dx, dy in ((0, -2), (-2, 0), (-1, 0), (0, 0), (1, 0), (2, 0), (0, -1), (-1, 1), (1, 1),
                   (-1, 2), (1, 2)):
        cv.put(img, sx + dx, sy + dy, YELLOW)
    return cv.outline(img, INK)


def smoke(frame):
    img = cv.new(32, 32)
    puffs = {1: [(16, 16, 7)],
             2: [(11, 17, 6), (20, 14, 7), (17, 21, 5)],
             3: [(8, 12, 4), (23, 10, 4), (10, 23, 5), (22, 22, 4), (16, 16, 3)]}[frame]
    for cx, cy, r in puffs:
        cv.ellipse(img, cx - r, cy - r, 2 * r, 2 * r, SILVER)
    for cx, cy, r in puffs:
        cv.ellipse(img, cx - r + 1, cy - r, 2 * r - 3, 2 * r - 3, WHITE)
        if r > 4:
            cv.rect(img, cx - r // 2, cy - r // 2, 2, 2, SILVER)
    return cv.outline(img, SLATE)


def kick_effect(frame):
    img = cv.new(24, 12)
    cx, cy = 12, 11
    reach = 6 if frame == 1 else 10
    for angle in (200, 225, 250, 290, 315, 340):
        a = math.radians(angle)
        start = reach - 4
        for r in range(start, reach + 1):
            x = int(round(cx + math.cos(a) * r))
            y = int(round(cy + math.sin(a) * r * 0.8))
            cv.put(img, x, y, YELLOW if r < reach else CYAN)
    cv.hline(img, cx - reach, cy, reach * 2 + 1, CYAN if frame == 1 else SKY)
    return img


def check_point_line():
    """The faint best-score line, hung from the marker down to the ground."""
    w, h = 4, 288
    img = cv.new(w, h)
    for y in range(0, h, 8):
        cv.rect(img, 1, y, 2, 5, YELLOW)
    return cv.outline(img, INK)


_TINY = {  # 3 x 5 capitals for the smallest labels
    "B": ["XX.", "X.X", "XX.", "X.X", "XX."],
    "E": ["XXX", "X..", "XX.", "X..", "XXX"],
    "S": [".XX", "X..", ".X.", "..X", "XX."],
    "T": ["XXX", ".X.", ".X.", ".X.", ".X."],
}


def tiny_text(img, x, y, text, colour):
    for ch in text:
        for row, bits in enumerate(_TINY[ch]):
            for col, bit in enumerate(bits):
                if bit == "X":
                    cv.put(img, x + col, y + row, colour)
        x += 4


def best_foot():
    img = cv.new(22, 11)
    cv.rounded(img, 1, 1, 20, 9, 2, YELLOW)
    cv.hline(img, 2, 8, 18, LIME)
    tiny_text(img, 4, 3, "BEST", INK)
    return cv.outline(img, INK)


def best_head():
    img = cv.new(16, 14)
    cv.polygon(img, [(1, 4), (4, 8), (8, 2), (12, 8), (14, 4), (14, 12), (1, 12)], YELLOW)
    cv.rect(img, 1, 10, 14, 3, YELLOW)
    cv.hline(img, 2, 11, 12, LIME)
    cv.put(img, 4, 11, CYAN)
    cv.put(img, 8, 11, SKY)
    cv.put(img, 11, 11, CYAN)
    cv.put(img, 8, 5, LIME)
    return cv.outline(img, INK)


def enemy_frames():
    """Every frame an enemy can show (all of them go to the enemy batch node's texture)."""
    out = {}
    for i in (1, 2):
        out["main_enemy_%d.png" % i] = blob(i)
        out["main_enemy_bird_%d.png" % i] = bird(i)
        out["main_enemy_missile_%d.png" % i] = missile(i)
        out["main_fire_%d.png" % i] = fire(i)
    for i in (1, 2, 3):
        out["main_toge_ball_%d.png" % i] = toge_ball(i)
    for n in FIRELINE_RATIOS:
        for i in (1, 2):
            out["main_fireline_%d_%d.png" % (n, i)] = fireline(n, i)
    return out


def field_frames():
    """Items, goal, effects and the best-score marker."""
    out = {
        "main_item_jet.png": item_jet(),
        "main_item_kick.png": item_kick(),
        "main_jump_1.png": jump_item(1),
        "main_jump_2.png": jump_item(2),
        "main_goal_1.png": goal(1),
        "main_goal_2.png": goal(2),
        "main_check_point.png": check_point_line(),
        "main_bast_1.png": best_foot(),
        "main_bast_2.png": best_head(),
    }
    for i in (1, 2, 3):
        out["main_effect_smoke_%d.png" % i] = smoke(i)
    for i in (1, 2):
        out["main_effect_kick_%d.png" % i] = kick_effect(i)
    return out


def frames():
    out = enemy_frames()
    out.update(field_frames())
    return out
