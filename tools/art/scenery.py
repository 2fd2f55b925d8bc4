"""Large pictures: stage backgrounds, the map tiles, and the screen backdrops.

Backgrounds are layered (far hills, near hills, clouds) and drawn with soft outlines in the sky's
own blues, so they sit behind the figures, whose outlines are dark.
"""

import math
import random

import canvas as cv
import figures
import player
from palette import (BLUE, CYAN, GREEN, GUNMETAL, INK, LIME, NAVY, ORANGE, PLUM, RED, SILVER, SKY,
                     SLATE, TEAL, WHITE, YELLOW)

SCREEN_W, SCREEN_H = 320, 480


def ridge(width, base, amplitude, seed, waves=3, sharp=False):
    """Heights (top rows) of a hill line across `width` columns."""
    rng = random.Random(seed)
    parts = [(rng.uniform(0.5, 1.0) / (k + 1), rng.uniform(1.0, 2.5) * (k + 1), rng.uniform(0, 6.3))
             for k in range(waves)]
    tops = []
    for x in range(width):
        t = x / width * 2 * math.pi
        v = sum(a * (abs(math.sin(f * t / 2 + p)) * 2 - 1 if sharp else math.sin(f * t + p))
                for a, f, p in parts)
        tops.append(int(round(base - v * amplitude)))
    return tops


def fill_hills(img, tops, body, light, shade=None, shade_every=0, bottom=None):
    bottom = img.height if bottom is None else bottom
    for x, top in enumerate(tops):
        top = max(0, top)
        if top >= bottom:
            continue
        cv.vline(img, x, top, bottom - top, body)
        cv.put(img, x, top, light)
        if shade is not None and shade_every and (x // shade_every) % 2 == 1:
            # Soft vertical streaks give the slopes some texture.
            for y in range(top + 4, bottom, 3):
                cv.put(img, x, y, shade)


def cloud(w, h, seed, body=WHITE, under=SILVER, edge=SKY):
    img = cv.new(w, h)
    rng = random.Random(seed)
    count = max(3, w // 16)
    for i in range(count):
        cw = rng.randint(h // 2, h)
        cx = int((i + 0.5) * (w - cw) / count) + rng.randint(0, max(1, cw // 3))
        cy = h - cw - 1 + rng.randint(0, 2)
        cv.ellipse(img, max(1, min(w - cw - 1, cx)), max(1, cy), cw, cw, body)
    cv.rect(img, 2, h - h // 3 - 1, w - 4, h // 3, body)
    # Underside shade.
    px = img.load()
    for y in range(h - 1, 0, -1):
        for x in range(w):
            if px[x, y][3] and y > h - h // 4 - 2:
                px[x, y] = under + (255,)
    return cv.outline(img, edge)


# ---- stage background pictures (sprite frames the maps name) ----

def far_mountains(seed, peaks):
    w, h = 256, 112
    img = cv.new(w, h)
    tops = ridge(w, 48, 30, seed, waves=peaks, sharp=True)
    fill_hills(img, tops, BLUE, SKY)
    # Snow on the peaks and a hazy foot dithered into the sky.
    for x, top in enumerate(tops):
        if top < 30:
            cv.vline(img, x, top, min(4, 30 - top), SILVER)
            cv.put(img, x, top, CYAN)
    cv.dither_rect(img, 0, h - 10, w, 10, BLUE, SKY)
    return img


def far_hills(seed):
    w, h = 256, 96
    img = cv.new(w, h)
    back = ridge(w, 40, 14, seed, waves=2)
    fill_hills(img, back, SKY, CYAN)
    front = ridge(w, 62, 10, seed + 1, waves=3)
    fill_hills(img, front, TEAL, GREEN, shade=BLUE, shade_every=9)
    cv.dither_rect(img, 0, h - 8, w, 8, TEAL, SKY)
    return img


def far_mesas(seed):
    w, h = 256, 104
    img = cv.new(w, h)
    rng = random.Random(seed)
    x = 0
    while x < w:
        mw = rng.randint(30, 70)
        top = rng.randint(20, 60)
        cv.rect(img, x + 2, top, mw - 4, h - top, NAVY)
        cv.rect(img, x, top + 4, mw, h - top - 4, NAVY)
        cv.hline(img, x + 2, top, mw - 4, BLUE)
        for yy in range(top + 8, h, 10):
            cv.hline(img, x + 3, yy, mw - 6, BLUE)
        x += mw + rng.randint(-6, 10)
    cv.dither_rect(img, 0, h - 10, w, 10, NAVY, BLUE)
    return img


def near_hill():
    w, h = 160, 64
    img = cv.new(w, h)
    tops = [int(round(h - 2 - math.sqrt(max(0.0, 1 - ((x - w / 2) / (w / 2)) ** 2)) * (h - 6)))
            for x in range(w)]
    fill_hills(img, tops, GREEN, LIME, shade=TEAL, shade_every=7)
    return cv.outline(img, TEAL)


def bush():
    w, h = 64, 24
    img = cv.new(w, h)
    for cx, r in ((14, 10), (30, 12), (48, 10)):
        cv.ellipse(img, cx - r, h - 2 * r, 2 * r, 2 * r, GREEN)
        cv.ellipse(img, cx - r + 3, h - 2 * r + 1, r, r // 2 + 1, LIME)
    cv.rect(img, 4, h - 6, w - 8, 6, GREEN)
    return cv.outline(img, TEAL)


def tree():
    w, h = 32, 56
    img = cv.new(w, h)
    cv.rect(img, 14, 30, 4, 25, SLATE)
    cv.vline(img, 15, 30, 25, SILVER)
    cv.ellipse(img, 3, 2, 26, 32, GREEN)
    cv.ellipse(img, 7, 4, 14, 12, LIME)
    cv.ellipse(img, 16, 20, 10, 10, TEAL)
    return cv.outline(img, TEAL)


# Wide pictures come in vertical slices, "bg_far_1_1.png" to "bg_far_1_4.png" from left to right:
# the stage prunes a picture by its unscaled width, so on a screen that scales the stage up a wide
# one would vanish while its right part still shows. Slices of 64 points go only once they are off
# the screen. Pictures placed edge to edge at fractions of a pixel leave a one-pixel gap where the
# renderer rounds their edges down, so each slice carries one column more on its right (the next
# slice's first) and the maps lay it over the next. The far pictures tile the whole course, each
# next to its mirror image: their first slice also repeats its first column on its left, and their
# last slice its last column, so that a picture overlaps its neighbour whichever way it faces.
SLICES = {"bg_far": (4, True), "bg_near_1": (4, False), "bg_cloud_2": (2, False)}


def slice_margins(count, tiles, k):
    """Columns slice k carries beyond its share, (left, right)."""
    return (1 if tiles and k == 0 else 0, 1 if tiles or k < count - 1 else 0)
def stage_background_frames():
    """Frame names the maps use for their background objects, by kind:
    bg_far_* (type 1, furthest back), bg_cloud_* (type 2), bg_near_* (type 0)."""
    whole = {
        "bg_far_1.png": far_mountains(11, 4),
        "bg_far_2.png": far_hills(12),
        "bg_far_3.png": far_mesas(13),
        "bg_cloud_1.png": cloud(64, 24, 21),
        "bg_cloud_2.png": cloud(96, 32, 22),
        "bg_cloud_3.png": cloud(48, 20, 23),
        "bg_near_1.png": near_hill(),
        "bg_near_2.png": bush(),
        "bg_near_3.png": tree(),
    }
    frames = {}
    for name, img in whole.items():
        count, tiles = next((v for prefix, v in SLICES.items() if name.startswith(prefix)), (1, False))
        if count == 1:
            frames[name] = img
            continue
        w = img.width // count
        for k in range(count):
            left, right = slice_margins(count, tiles, k)
            piece = cv.new(w + left + right, img.height)
            for x in range(-left, w + right):
                column = min(max(k * w + x, 0), img.width - 1)  # past the picture: its edge column again
                piece.paste(img.crop((column, 0, column + 1, img.height)), (x + left, 0))
            frames["%s_%d.png" % (name[:-len(".png")], k + 1)] = piece
    return frames


# ---- map tiles ----

TILE = 16
TILE_COLUMNS = 8
TILE_NAMES = [
    # row 0: ground
    "ground_top_left", "ground_top", "ground_top_right", "ground", "ground_pebbles",
    "ground_left", "ground_right", "ground_bottom",
    # row 1: blocks and platforms
    "block", "block_top", "stone_top", "stone", "platform_left", "platform", "platform_right",
    "pillar",
    # row 2: hazards (deadly areas)
    "spikes_up", "spikes_down", "lava_top", "lava", "fire_brick", "spikes_left", "spikes_right",
    "hazard_stripe",
    # row 3: decoration and zone posts
    "grass_tuft", "flower", "rock", "arrow_sign", "kick_post", "jet_post", "goal_post", "empty",
]


def _ground(kind):
    t = cv.new(TILE, TILE, TEAL)
    rng = random.Random(TILE_NAMES.index(kind) + 1)
    for _ in range(5):
        cv.put(t, rng.randint(1, 14), rng.randint(5, 14), NAVY)
    if kind == "ground_pebbles":
        cv.rect(t, 4, 9, 3, 2, SLATE)
        cv.rect(t, 10, 12, 2, 2, SLATE)
        cv.put(t, 4, 9, SILVER)
    if kind.startswith("ground_top"):
        cv.rect(t, 0, 0, TILE, 4, GREEN)
        cv.hline(t, 0, 0, TILE, LIME)
        for x in range(0, TILE, 3):
            cv.put(t, x, 4, GREEN)
    if kind in ("ground_top_left", "ground_left"):
        cv.vline(t, 0, 0, TILE, TEAL if kind == "ground_left" else LIME)
        cv.vline(t, 0, 0 if kind == "ground_left" else 4, TILE, NAVY)
    if kind in ("ground_top_right", "ground_right"):
        cv.vline(t, TILE - 1, 0 if kind == "ground_right" else 4, TILE, NAVY)
    if kind == "ground_bottom":
        cv.hline(t, 0, TILE - 1, TILE, NAVY)
    return t


def _block(top):
    t = cv.new(TILE, TILE, BLUE)
    cv.hline(t, 0, 7, TILE, NAVY)
    cv.hline(t, 0, 15, TILE, NAVY)
    cv.vline(t, 7, 0, 7, NAVY)
    cv.vline(t, 3, 8, 7, NAVY)
    cv.vline(t, 11, 8, 7, NAVY)
    cv.put(t, 1, 1, SKY)
    cv.put(t, 9, 9, SKY)
    if top:
        cv.hline(t, 0, 0, TILE, CYAN)
        cv.hline(t, 0, 1, TILE, SKY)
    return t


def _stone(top):
    t = cv.new(TILE, TILE, SLATE)
    cv.rect(t, 0, 8, TILE, 8, GUNMETAL)
    cv.dither_rect(t, 0, 7, TILE, 2, SLATE, GUNMETAL)
    cv.put(t, 3, 4, GUNMETAL)
    cv.put(t, 12, 11, SLATE)
    if top:
        cv.hline(t, 0, 0, TILE, SILVER)
        cv.hline(t, 0, 1, TILE, SILVER)
        cv.hline(t, 0, 2, TILE, SLATE)
    return t


def _platform(part):
    t = cv.new(TILE, TILE)
    cv.rect(t, 0, 0, TILE, 7, SKY)
    cv.hline(t, 0, 0, TILE, CYAN)
    cv.hline(t, 0, 6, TILE, BLUE)
    cv.hline(t, 0, 7, TILE, NAVY)
    if part == "left":
        cv.vline(t, 0, 0, 8, NAVY)
    if part == "right":
        cv.vline(t, TILE - 1, 0, 8, NAVY)
    return t


def _spikes(direction):
    """Two sharp teeth on a riveted plate, dark-outlined: deadly by their shape alone, whatever
    colours the viewer sees."""
    t = cv.new(TILE, TILE)
    tip, base = 4, 13
    for k in range(2):
        centre = k * 8 + 3
        for y in range(tip, base):
            half = min(3, (y - tip + 1) * 4 // (base - tip))
            for x in range(centre - half, centre + half + 1):
                edge = y == tip or x in (centre - half, centre + half)
                cv.put(t, x, y, INK if edge else RED)
            if half >= 2:
                cv.put(t, centre - half + 1, y, ORANGE)  # the lit left face
        cv.put(t, centre, tip + 2, YELLOW)  # a glint near the point
    cv.rect(t, 0, base, TILE, 3, RED)
    cv.hline(t, 0, base, TILE, INK)
    cv.hline(t, 0, TILE - 1, TILE, INK)
    for x in (3, 11):
        cv.put(t, x, base + 1, INK)
    if direction == "down":
        t = cv.rotate180(t)
    elif direction == "left":
        t = t.rotate(90)
    elif direction == "right":
        t = t.rotate(-90)
    return t


_BUBBLE = [".II.", "IYOI", "IOOI", ".II."]


def _lava(top):
    """Molten rock with dark-ringed bubbles; its surface is a row of pointed flame tongues with a
    dark rim."""
    t = cv.new(TILE, TILE, RED)
    bubble = cv.from_ascii(_BUBBLE, {"I": INK, "O": ORANGE, "Y": YELLOW})
    for bx, by in ((1, 9), (10, 11), (9, 3)):
        cv.paste(t, bubble, bx, by)
    if not top:
        return t
    # A tall and a short tongue; columns wrap so that a row of tiles joins up.
    surface = [7, 5, 3, 1, 3, 5, 7, 7, 7, 6, 5, 4, 5, 6, 7, 7]
    for x in range(TILE):
        for y in range(surface[x]):
            t.putpixel((x, y), (0, 0, 0, 0))
    shape = t.copy()
    sp = shape.load()
    for y in range(TILE):
        for x in range(TILE):
            if not sp[x, y][3]:
                continue
            rim = y == 0 or not sp[x, y - 1][3] or not sp[(x - 1) % TILE, y][3] or not sp[(x + 1) % TILE, y][3]
            if rim:
                cv.put(t, x, y, INK)
            elif y <= surface[x] + 1:
                cv.put(t, x, y, YELLOW if x in (2, 3, 4, 10, 11, 12) else ORANGE)
    return t


def _fire_brick():
    t = cv.new(TILE, TILE, RED)
    cv.hline(t, 0, 7, TILE, INK)
    cv.hline(t, 0, 15, TILE, INK)
    cv.vline(t, 7, 0, 7, INK)
    cv.vline(t, 3, 8, 7, INK)
    cv.vline(t, 11, 8, 7, INK)
    # Embers glowing in the bricks' cracks.
    for x, y in ((2, 2), (11, 4), (6, 11), (14, 10)):
        cv.put(t, x, y, ORANGE)
        cv.put(t, x + 1, y + 1, YELLOW)
    cv.hline(t, 0, 0, TILE, ORANGE)
    return t


def _stripe():
    """Warning stripes: dark bands across red, the one pattern that reads without colour."""
    t = cv.new(TILE, TILE)
    for y in range(TILE):
        for x in range(TILE):
            t.putpixel((x, y), (RED if ((x + y) // 4) % 2 == 0 else INK) + (255,))
    return t


def _decoration(kind):
    t = cv.new(TILE, TILE)
    if kind == "grass_tuft":
        # A soft round clump: curves and a pale rim, never points or a dark outline.
        for cx, cy, r in ((5, 12, 3), (10, 12, 3), (8, 10, 3)):
            cv.ellipse(t, cx - r, cy - r, 2 * r + 1, 2 * r + 1, GREEN)
        cv.rect(t, 3, 13, 11, 3, GREEN)
        for x, y in ((6, 8), (7, 8), (8, 7), (9, 7), (3, 10), (4, 10), (11, 10), (12, 10)):
            cv.put(t, x, y, LIME)
        cv.outline(t, TEAL)
    elif kind == "flower":
        cv.vline(t, 8, 8, 8, GREEN)
        cv.put(t, 9, 11, LIME)
        for dx, dy in ((0, -2), (-2, 0), (2, 0), (0, 2)):
            cv.rect(t, 7 + dx, 5 + dy, 2, 2, CYAN)
        cv.rect(t, 7, 5, 2, 2, YELLOW)
    elif kind == "rock":
        cv.ellipse(t, 3, 8, 11, 8, SLATE)
        cv.ellipse(t, 5, 9, 5, 3, SILVER)
        cv.outline(t, GUNMETAL)
    elif kind == "arrow_sign":
        cv.rect(t, 7, 8, 2, 8, SLATE)
        cv.polygon(t, [(2, 2), (10, 2), (14, 5), (10, 8), (2, 8)], YELLOW)
        cv.hline(t, 4, 5, 6, INK)
        cv.outline(t, GUNMETAL)  # the ink rim is for deadly tiles only
    elif kind in ("kick_post", "jet_post", "goal_post"):
        colour = {"kick_post": LIME, "jet_post": CYAN, "goal_post": YELLOW}[kind]
        cv.rect(t, 6, 2, 4, 14, SILVER)
        cv.vline(t, 9, 2, 14, SLATE)
        for y in range(3, 14, 4):
            cv.rect(t, 6, y, 4, 2, colour)
        cv.ellipse(t, 5, 0, 6, 4, colour)
        cv.outline(t, GUNMETAL)
    return t


def _tile(name):
    if name.startswith("ground"):
        return _ground(name)
    if name in ("block", "block_top"):
        tile = _block(top=name == "block_top")
        if name == "block":
            cv.vline(tile, 0, 0, TILE, NAVY)
            cv.vline(tile, TILE - 1, 0, TILE, NAVY)
        return tile
    if name in ("stone_top", "stone", "pillar"):
        tile = _stone(top=name == "stone_top")
        if name == "pillar":
            cv.vline(tile, 0, 0, TILE, SILVER)
            cv.vline(tile, TILE - 1, 0, TILE, GUNMETAL)
        return tile
    if name.startswith("platform"):
        return _platform(name.partition("_")[2] or "mid")
    if name.startswith("spikes_"):
        return _spikes(name.partition("_")[2])
    if name in ("lava_top", "lava"):
        return _lava(top=name == "lava_top")
    if name == "fire_brick":
        return _fire_brick()
    if name == "hazard_stripe":
        return _stripe()
    if name == "empty":
        return cv.new(TILE, TILE)
    return _decoration(name)


def named_tiles():
    """Every map tile but the empty one, by name, at art resolution."""
    return {name: _tile(name) for name in TILE_NAMES if name != "empty"}


def tileset():
    """The map tiles as one art-resolution picture, laid out in TILE_NAMES order."""
    rows = (len(TILE_NAMES) + TILE_COLUMNS - 1) // TILE_COLUMNS
    img = cv.new(TILE * TILE_COLUMNS, TILE * rows)
    for i, name in enumerate(TILE_NAMES):
        cv.paste(img, _tile(name), (i % TILE_COLUMNS) * TILE, (i // TILE_COLUMNS) * TILE)
    return img


TILE_EXTRUDE = 1  # texture pixels of its own edge around every tile


def extruded_tileset(img, side, columns):
    """The tileset texture with every tile framed by copies of its own edge pixels, TILE_EXTRUDE
    wide: a renderer that samples a texel past a tile's edge (the software renderer does at exact
    texel edges) then picks the tile's own colour instead of its neighbour's, so the ground shows
    no seams. In the tileset that is a margin of TILE_EXTRUDE and a spacing of twice that."""
    e = TILE_EXTRUDE
    rows = img.height // side
    out = cv.new(columns * (side + 2 * e), rows * (side + 2 * e))
    for i in range(columns * rows):
        sx, sy = (i % columns) * side, (i // columns) * side
        tile = img.crop((sx, sy, sx + side, sy + side))
        cell = cv.new(side + 2 * e, side + 2 * e)
        # The edge rows and columns copied outwards, then the corners, then the tile itself.
        for k in range(e):
            cell.paste(tile.crop((0, 0, side, 1)), (e, k))
            cell.paste(tile.crop((0, side - 1, side, side)), (e, side + e + k))
        cell.paste(tile, (e, e))
        for k in range(e):
            cell.paste(cell.crop((e, 0, e + 1, side + 2 * e)), (k, 0))
            cell.paste(cell.crop((side + e - 1, 0, side + e, side + 2 * e)), (side + e + k, 0))
        out.paste(cell, ((i % columns) * (side + 2 * e), (i // columns) * (side + 2 * e)))
    return out


# ---- screen backdrops ----

_BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def sky(w, h, bands, blend=16):
    """Horizontal colour bands from the top; each meets the next through `blend` rows of ordered
    dithering, the pixel-art way to draw a gradient with few colours."""
    img = cv.new(w, h)
    px = img.load()
    edges = []
    y = 0
    for colour, height in bands:
        edges.append((y, colour))
        y += height
    for yy in range(h):
        index = 0
        for i, (start, _) in enumerate(edges):
            if yy >= start:
                index = i
        colour = edges[index][1]
        nxt = edges[index + 1] if index + 1 < len(edges) else None
        if nxt is not None and yy >= nxt[0] - blend:
            f = (yy - (nxt[0] - blend)) / blend
            for xx in range(w):
                c = nxt[1] if _BAYER[yy % 4][xx % 4] < f * 16 else colour
                px[xx, yy] = c + (255,)
        else:
            for xx in range(w):
                px[xx, yy] = colour + (255,)
    return img


def sunburst(img, cx, cy, colour_a, colour_b, rays=24):
    px = img.load()
    for y in range(img.height):
        for x in range(img.width):
            a = math.atan2(y - cy, x - cx)
            if int((a + math.pi) / (2 * math.pi) * rays) % 2 == 0:
                px[x, y] = colour_a + (255,)
            else:
                px[x, y] = colour_b + (255,)


def ground_band(img, top, colour_top=LIME, body=GREEN, deep=TEAL):
    w, h = img.size
    cv.rect(img, 0, top, w, h - top, deep)
    cv.rect(img, 0, top, w, 6, body)
    cv.hline(img, 0, top, w, colour_top)
    rng = random.Random(top)
    for _ in range(w // 4):
        cv.put(img, rng.randrange(w), rng.randrange(top + 8, h), NAVY)


def select_back():
    w, h = SCREEN_W, SCREEN_H
    # The sky turns pale well above the far mountains' peaks: a colour edge among the peaks would
    # cut the pale sky between them into shapes that seem to hang from it.
    img = sky(w, h, [(BLUE, 90), (SKY, 170), (CYAN, 220)], blend=24)
    for seed, x, y in ((31, 20, 60), (32, 200, 110), (33, 110, 20)):
        c = cloud(72, 26, seed)
        cv.paste(img, c, x, y)
    # Far mountains, pale with distance, low enough that their peaks stand clear of the buttons
    # above them: peaks hidden behind a button would leave only the pale sky between them showing.
    far = cv.new(w, 130)  # down to the ground, behind the hills
    tops = ridge(w, 44, 14, 34, waves=5, sharp=True)
    fill_hills(far, tops, SKY, SILVER)
    for x, top in enumerate(tops):
        if top < 36:
            cv.vline(far, x, top, min(3, 36 - top), SILVER)
    cv.paste(img, far, 0, 318)
    hills = cv.new(w, 100)
    fill_hills(hills, ridge(w, 40, 14, 35), GREEN, LIME, shade=TEAL, shade_every=8)
    cv.paste(img, hills, 0, 370)
    ground_band(img, 440)
    return img


def title_backs():
    """The title's three layers: the sky and ground (scaled to the screen), the near hills and
    track, and the scene of the runner, both centred a little below the middle."""
    w, h = SCREEN_W, SCREEN_H
    back = sky(w, h, [(BLUE, 70), (SKY, 170), (CYAN, 60), (SKY, 0)])
    # The sun with rays.
    cx, cy = 250, 70
    for k in range(12):
        a = k * math.pi / 6
        cv.thick_line(back, (cx, cy), (int(cx + math.cos(a) * 44), int(cy + math.sin(a) * 44)),
                      CYAN, 3)
    cv.ellipse(back, cx - 20, cy - 20, 40, 40, YELLOW)
    for seed, x, y in ((41, 10, 40), (42, 120, 110), (43, 210, 150)):
        cv.paste(back, cloud(80, 28, seed), x, y)
    far = far_hills(44)
    cv.paste(back, far, 0, 220)
    cv.paste(back, far, 256, 220)
    ground_band(back, 300)

    band_h = 160
    ground_top = band_h - 40
    near = cv.new(w, band_h)
    fill_hills(near, ridge(w, 70, 24, 45), GREEN, LIME, shade=TEAL, shade_every=7, bottom=ground_top)
    # The track: a row of ground tiles with a few blocks on it.
    tiles = tileset()

    def tile(name):
        i = TILE_NAMES.index(name)
        x, y = (i % TILE_COLUMNS) * TILE, (i // TILE_COLUMNS) * TILE
        return tiles.crop((x, y, x + TILE, y + TILE))

    for x in range(0, w, TILE):
        cv.paste(near, tile("ground_top"), x, ground_top)
        cv.paste(near, tile("ground"), x, ground_top + TILE)
        cv.paste(near, tile("ground_pebbles" if (x // TILE) % 3 == 0 else "ground"), x,
                 ground_top + 2 * TILE)
    for bx, by in ((224, 1), (240, 1), (240, 2)):
        cv.paste(near, tile("block"), bx, ground_top - by * TILE)
    cv.paste(near, tile("flower"), 32, ground_top - TILE)
    cv.paste(near, tile("grass_tuft"), 128, ground_top - TILE)

    scene = cv.new(w, band_h)
    feet = ground_top + 3  # figures stand 3 points deep in the ground, as in play
    runner = player.draw("jump_2")
    cv.paste(scene, runner, 136, feet - runner.height - 40)
    cv.paste(scene, player.draw("run_1"), 40, feet - 32)
    blob = figures.blob(1)
    cv.paste(scene, blob, 140, ground_top - blob.height + 1)
    ball = figures.toge_ball(3)
    cv.paste(scene, ball, 190, ground_top - 52)
    fire_bar = figures.fireline(2, 1)
    cv.paste(scene, fire_bar, 288, ground_top - fire_bar.height)
    cv.paste(scene, figures.jump_item(1), 92, ground_top - 44)
    flag = figures.goal(1)
    cv.paste(scene, flag, 232, ground_top - 2 * TILE - flag.height)
    return back, near, scene


def title_logo():
    """The game's name, big and bouncy, each letter in its own colour."""
    import ui
    letters = "VORNACK"
    colours = [(YELLOW, LIME), (LIME, GREEN), (CYAN, SKY), (YELLOW, LIME), (LIME, GREEN),
               (CYAN, SKY), (YELLOW, LIME)]
    pieces = []
    for i, ch in enumerate(letters):
        mask = cv.text_mask(ch, size=58, bold=False, path=cv.MPLUS_BLACK)
        body = cv.banded_text(mask, colours[i][0], colours[i][1], split=0.55)
        body = cv.pad(body, 3)
        cv.outline(body, INK, thickness=3)
        pieces.append(body)
    gap = -3
    width = sum(p.width for p in pieces) + gap * (len(pieces) - 1)
    height = max(p.height for p in pieces) + 16
    word = cv.new(width + 4, height + 4)
    x = 0
    for i, piece in enumerate(pieces):
        y = 8 + int(round(math.sin(i * 1.1) * 6))
        cv.paste(word, cv.silhouette(piece, NAVY), x + 3, y + 4)
        cv.paste(word, piece, x, y)
        x += piece.width + gap
    tag = ui.words("ONE-TAP RUNNER", size=16, path=cv.DOTGOTHIC, bold=True, fill=WHITE,
                   shadow=NAVY)
    out = cv.new(max(word.width, tag.width) + 4, word.height + tag.height)
    cv.paste(out, word, (out.width - word.width) // 2, 0)
    cv.paste(out, tag, (out.width - tag.width) // 2, word.height - 2)
    return out


def ending_backs():
    """Backdrops of the result screen: three layers for a cleared run, two for a lost one."""
    w, h = SCREEN_W, SCREEN_H
    clear_sky = cv.new(w, h)
    sunburst(clear_sky, 160, 200, SKY, CYAN)

    hills = cv.new(w, h)
    for seed, x, y in ((51, 10, 30), (52, 200, 60), (53, 90, 110)):
        cv.paste(hills, cloud(88, 30, seed), x, y)
    far = far_hills(54)
    cv.paste(hills, far, 0, 330)
    cv.paste(hills, far, 256, 330)

    front = cv.new(w, h)
    ground_band(front, 420)
    near = near_hill()
    cv.paste(front, near, -40, 420 - near.height + 1)
    cv.paste(front, bush(), 250, 420 - 24 + 1)
    # Bunting across the top.
    for x in range(0, w, 20):
        sag = int(8 * math.sin(x / w * math.pi))
        cv.hline(front, x, 14 + sag, 20, SLATE)
        colour = (LIME, CYAN, YELLOW)[(x // 20) % 3]
        cv.polygon(front, [(x + 4, 15 + sag), (x + 16, 15 + sag), (x + 10, 27 + sag)], colour)
    champion = player.draw("jump_2")
    cv.paste(front, champion, 148, 420 - champion.height + 3)

    night = sky(w, h, [(NAVY, 200), (BLUE, 220), (SLATE, 60)], blend=40)
    rng = random.Random(55)
    for _ in range(60):
        cv.put(night, rng.randrange(w), rng.randrange(260), CYAN if rng.random() < 0.3 else SILVER)
    ground_band(night, 430, colour_top=SLATE, body=GUNMETAL, deep=INK)

    dark = cv.new(w, h)
    fill_hills(dark, ridge(w, 330, 24, 56), GUNMETAL, SLATE)
    fill_hills(dark, ridge(w, 390, 16, 57), INK, GUNMETAL)
    return clear_sky, hills, front, night, dark
