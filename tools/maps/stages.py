"""The three stages, ten sections each, built from a small vocabulary of obstacles.

Reading guide (one tile = 16 points; the course scrolls 12.5 tiles a second, 8.75 in jet mode):
a plain jump clears about 6 tiles of flat ground and rises about 3 tiles, a double jump about
10 tiles and 7 tiles, a kick hop rises about 5 tiles from wherever it starts. Steps of one row
are climbed without a jump; two rows or more are walls that must be jumped onto.
"""

from course import Section, GROUND, HEIGHT, POINTS_PER_TILE as P
from course import T_GRASS, T_FLOWER, T_ROCK, T_ARROW, T_KICK_POST, T_JET_POST, T_GOAL_POST

WIDTH = 48           # tiles per section
RUNWAY = 36          # flat tiles after the goal: the scroll stops at the goal before the end shows

BLOB = "main_enemy_1.png"
BIRD = "main_enemy_bird_1.png"
MISSILE = "main_enemy_missile_1.png"
BALL = "main_toge_ball_1.png"
FIRE = "main_fire_1.png"

NONE, BACK_AND_FORTH, MOVE_ONCE, ROLLING, MOVE_LOOP = 0, 1, 2, 4, 8


def scenery(s, seed, far):
    """Background pictures of all three kinds and some ground decoration, spread by a seed; the
    far picture is the same all through a stage, so that sections join without a seam."""
    far_sizes = {1: (256, 112), 2: (256, 96), 3: (256, 104)}
    w, h = far_sizes[far]
    top = HEIGHT * P - 3 * P
    # Mirrored every other time, the far pictures join without a seam, also across sections
    # (three to a section, and each section's seed one more than the last).
    for i, x in enumerate(range(0, s.width * P, w)):
        sliced(s, "bg_far_%d" % far, 1, x, GROUND * P - 2, w, h, flip=(i + seed) % 2 == 1, tiles=True)
    cloud_sizes = [(64, 24), (96, 32), (48, 20)]
    for i in range(3):
        k = (seed + i) % 3
        cw, ch = cloud_sizes[k]
        right = ((seed * 97 + i * 260) % (s.width * P - cw)) + cw
        y = top - 8 - (i * 37 + seed * 13) % 60 - ch
        if k == 1:
            sliced(s, "bg_cloud_2", 2, right - cw, y, cw, ch, count=2)
        else:
            s.background("bg_cloud_%d.png" % (k + 1), 2, right - cw, y, cw, ch)
    near_sizes = [(160, 64), (64, 24), (32, 56)]
    for i in range(2):
        k = (seed * 5 + i) % 3
        nw, nh = near_sizes[k]
        x = (seed * 151 + i * 370) % (s.width * P - nw)
        c0, c1 = x // P, (x + nw) // P + 1
        if all(s.ground[c] == GROUND for c in range(c0, min(c1, s.width))):
            if k == 0:
                sliced(s, "bg_near_1", 0, x, GROUND * P, nw, nh, flip=i == 1)
            else:
                s.background("bg_near_%d.png" % (k + 1), 0, x, GROUND * P, nw, nh, flip=i == 1)
    for c in range(s.width):
        if s.ground[c] == GROUND and (c * 13 + seed * 7) % 9 == 0:
            s.deco.setdefault((c, GROUND), [T_GRASS, T_FLOWER, T_ROCK][(c + seed) % 3])


def sliced(s, name, kind, x, y, w, h, flip=False, count=4, tiles=False):
    """A wide picture as its slices "name_1.png" to "name_4.png", side by side (in the other order
    when mirrored): the stage prunes a picture by its unscaled width, which on a screen that scales
    the stage up would take a wide one away while its right part still shows. The slices carry
    extra columns (tools/art/scenery.py, SLICES) that reach over their neighbours, so no pixel gap
    opens between them: one on the right of each but the last, and for a picture that `tiles` the
    course one on the left of the first and on the right of the last too."""
    sw = w // count
    for k in range(count):
        piece = count - 1 - k if flip else k
        left = 1 if tiles and piece == 0 else 0
        right = 1 if tiles or piece < count - 1 else 0
        if flip:
            left, right = right, left
        s.background("%s_%d.png" % (name, piece + 1), kind, x + k * sw - left, y, sw + left + right, h, flip=flip)


# --- the obstacle vocabulary ------------------------------------------------------------
def spikes(s, x, w):
    s.spike_row(x, w)
    s.deco[(x - 3, GROUND)] = T_ARROW


def wall(s, x, w, rows):
    s.raise_ground(x, w, rows)


def steps(s, x, rows, tread=5):
    for i in range(rows):
        s.raise_ground(x + i * tread, tread, i + 1)


def pit(s, x, w):
    s.pit(x, w)


def double_jump_item(s, x):
    """The item launches a high jump on touch: it clears a pit of 8 tiles starting one tile after
    it, or a wall of up to 7 rows standing 7 tiles after it."""
    s.trigger("DoubleJumpTrigger", x, GROUND)


def blob(s, x, **script):
    s.enemy(BLOB, x, s.ground[x], **script)


def hazard_pair(s, x, gap, frame=BLOB):
    """Two still enemies `gap` tiles apart (from left edge to left edge), jumped in one: the gap
    sets the tap window finely, where spike rows and pits come in whole tiles. Measured windows
    (frames) by gap: 1.5: 15, 2: 13, 2.4: 10, 2.6: 9, 3: 8, 3.2: 7, 3.4: 6."""
    s.enemy(frame, x, s.ground[int(x)])
    s.enemy(frame, x + gap, s.ground[int(x + gap)])


def bird(s, x, row, **script):
    s.enemy(BIRD, x, row, **script)


def short_fireline(s, x, n=2):
    s.fireline(x, s.ground[x], n)


def kick_zone_start(s, x):
    s.trigger("KickTrigger", x - 2, GROUND)
    s.deco[(x - 1, GROUND)] = T_KICK_POST
    s.line("KickTrigger_Line_On", x)


def kick_zone_end(s, x):
    s.deco[(x + 1, s.ground[x + 1])] = T_KICK_POST
    s.line("KickTrigger_Line_Off", x)


def jet_zone_start(s, x):
    s.trigger("JetTrigger", x - 2, GROUND)
    s.deco[(x - 1, GROUND)] = T_JET_POST
    s.line("JetTrigger_Line_On", x)


def jet_zone_end(s, x):
    s.deco[(x + 1, s.ground[x + 1])] = T_JET_POST
    s.line("JetTrigger_Line_Off", x)


def ceiling_fireline(s, x, lowest_row):
    """A fire line hanging from the top of the view down to lowest_row."""
    n = min(10, HEIGHT - 1 - lowest_row)
    s.fireline(x, HEIGHT - 1 - n, n)


def goal(s, x):
    s.trigger("Goal", x, GROUND)
    s.deco[(x + 1, GROUND)] = T_GOAL_POST


# --- stage 1: easy; teaches the jump and the double jump ---------------------------------
# Tap windows from 22 frames down to 13 (section 9): the narrowest 13, most of them 20 or more.
def stage1():
    secs = [Section(WIDTH) for _ in range(10)]
    a = secs[0]
    a.trigger("Player", 4, GROUND + 5)
    a.enemy(BLOB, 30, GROUND)                 # a still blob: the first thing to jump over
    spikes(a, 42, 1)

    b = secs[1]
    steps(b, 8, 1, tread=8)                   # a one-row step is climbed by running
    blob(b, 26)
    spikes(b, 40, 1)

    c = secs[2]
    wall(c, 10, 6, 2)                         # two rows: jump onto it
    pit(c, 30, 4)
    blob(c, 44)

    d = secs[3]
    double_jump_item(d, 10)                   # the item launches a high jump over the wall
    wall(d, 17, 4, 6)
    spikes(d, 36, 1)

    e = secs[4]
    pit(e, 8, 4)
    e.platform(18, GROUND + 2, 6)
    pit(e, 16, 12)
    blob(e, 38)

    f = secs[5]
    double_jump_item(f, 6)
    pit(f, 7, 8)                              # too wide for a plain jump
    spikes(f, 36, 1)

    g = secs[6]
    steps(g, 6, 2, tread=7)
    hazard_pair(g, 30, 1.5)
    pit(g, 40, 4)

    h = secs[7]
    blob(h, 14, action=BACK_AND_FORTH, info="1.5s0s-128,0", wait2=0.5, end=0.5)
    hazard_pair(h, 26, 1.8)
    bird(h, 42, GROUND + 1, action=BACK_AND_FORTH, info="1s0s0,64", wait2=0.4, end=0.4)

    i = secs[8]
    spikes(i, 8, 2)
    wall(i, 20, 5, 2)
    hazard_pair(i, 36, 1.9)

    j = secs[9]
    goal(j, WIDTH - RUNWAY)
    for n, s in enumerate(secs):
        scenery(s, n + 1, 1)
    return secs


# --- stage 2: normal; adds the kick mode ------------------------------------------------
# Windows from 16 frames in the first sections down to 9 (section 9); the two kick zones come
# one after the other in the middle, where the curve is still wide enough for their hops.
def stage2():
    a, b, c, d, e, f, g, h, i, j = (Section(WIDTH) for _ in range(10))
    a.trigger("Player", 4, GROUND + 5)
    spikes(a, 26, 2)
    pit(a, 38, 4)

    wall(b, 6, 5, 2)
    spikes(b, 11, 3)
    bird(b, 24, GROUND + 1)
    pit(b, 36, 4)

    double_jump_item(c, 6)
    wall(c, 13, 6, 6)
    pit(c, 30, 5)
    hazard_pair(c, 42, 1.5)

    kick_zone_start(d, 10)                    # the first kick zone: hop across a lava lake
    pit(d, 16, WIDTH - 16)
    d.fireline(26, GROUND + 2, 2)
    ceiling_fireline(d, 34, GROUND + 12)
    d.fireline(42, GROUND, 3)

    pit(e, 0, 22)
    ceiling_fireline(e, 6, GROUND + 10)
    e.fireline(14, GROUND + 1, 3)
    kick_zone_end(e, 30)
    hazard_pair(e, 42, 1.5)

    kick_zone_start(h, 8)                     # the second kick zone, with a moving hazard
    pit(h, 14, WIDTH - 14)
    h.enemy(BALL, 24, GROUND + 5, action=ROLLING, info="2s0s0,96,12")
    ceiling_fireline(h, 34, GROUND + 11)
    h.fireline(44, GROUND, 4)

    pit(i, 0, 14)
    i.fireline(6, GROUND + 1, 3)
    kick_zone_end(i, 22)
    spikes(i, 34, 3)

    spikes(f, 6, 3)
    steps(f, 16, 2, tread=6)
    pit(f, 30, 5)
    bird(f, 44, GROUND + 1, action=BACK_AND_FORTH, info="0.8s0s0,96", wait2=0.2, end=0.2)

    blob(g, 8, action=BACK_AND_FORTH, info="1s0s-96,0", wait2=0.3, end=0.3)
    double_jump_item(g, 22)
    pit(g, 23, 8)
    hazard_pair(g, 42, 2.6)

    goal(j, WIDTH - RUNWAY)
    secs = [a, b, c, d, e, h, i, f, g, j]
    for n, s in enumerate(secs):
        scenery(s, n + 11, 2)
    return secs


# --- stage 3: hard; adds the jet mode and moving enemies of every pattern ----------------
# The jet zone opens the stage (its gates leave wide windows), the kick zone follows; then the
# windows close from 16 frames to 6 (section 9), with moving enemies among them.
def stage3():
    a, b, c, d, e, f, g, h, i, j = (Section(WIDTH) for _ in range(10))
    e.trigger("Player", 4, GROUND + 5)
    jet_zone_start(e, 10)                     # the jet zone: fly through gates of fire
    pit(e, 14, WIDTH - 14)
    ceiling_fireline(e, 24, GROUND + 11)
    e.fireline(32, GROUND - 2, 6)
    ceiling_fireline(e, 40, GROUND + 9)

    pit(f, 0, 30)
    f.fireline(6, GROUND - 2, 7)
    ceiling_fireline(f, 14, GROUND + 10)
    f.enemy(BIRD, 22, GROUND + 8, action=BACK_AND_FORTH, info="1s0s0,-160", wait2=0.3, end=0.3)
    jet_zone_end(f, 34)

    kick_zone_start(h, 8)                     # a short kick zone among moving fire
    pit(h, 12, 30)
    h.enemy(FIRE, 22, HEIGHT - 2, action=MOVE_LOOP, info="1.2s0s0,-960")
    ceiling_fireline(h, 30, GROUND + 10)
    h.fireline(36, GROUND - 1, 4)
    kick_zone_end(h, 44)

    hazard_pair(a, 10, 2, FIRE)
    spikes(a, 22, 3)
    hazard_pair(a, 31, 2, FIRE)
    pit(a, 41, 6)

    b.enemy(MISSILE, 40, GROUND + 1, action=MOVE_ONCE, info="3s0s-1920,0", first=0.5)
    wall(b, 8, 4, 2)
    pit(b, 12, 5)
    b.enemy(FIRE, 28, HEIGHT - 2, action=MOVE_LOOP, info="1.6s0s0,-960")
    hazard_pair(b, 34, 2.4, FIRE)

    hazard_pair(c, 3, 2.6)
    c.enemy(BALL, 10, GROUND, action=ROLLING, info="1.6s0s0,80,-12")
    double_jump_item(c, 20)
    wall(c, 27, 5, 6)
    hazard_pair(c, 39, 2.6)

    hazard_pair(d, 6, 2.6)
    d.enemy(FIRE, 20, 1, action=MOVE_LOOP, info="1.4s0s0,960")
    pit(d, 26, 6)
    hazard_pair(d, 40, 2.4)

    # The missile meets the runner on the flat, cols 2 to 6.
    g.enemy(MISSILE, 44, GROUND + 1, action=MOVE_ONCE, info="2.5s0s-1920,0", first=0.8)
    hazard_pair(g, 16, 3, FIRE)
    pit(g, 26, 6)
    hazard_pair(g, 39, 2.8)

    double_jump_item(i, 6)
    pit(i, 7, 8)
    hazard_pair(i, 22, 3)
    bird(i, 30, GROUND + 1, action=BACK_AND_FORTH, info="0.5s0s0,80", wait2=0.1, end=0.1)
    spikes(i, 40, 4)

    j.enemy(FIRE, 6, HEIGHT - 2, action=MOVE_LOOP, info="1s0s0,-960")
    goal(j, WIDTH - RUNWAY)
    secs = [e, f, h, a, b, c, d, g, i, j]
    for n, s in enumerate(secs):
        scenery(s, n + 21, 3)
    return secs


STAGES = {1: stage1, 2: stage2, 3: stage3}
