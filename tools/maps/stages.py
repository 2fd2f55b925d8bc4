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
        s.background("bg_far_%d.png" % far, 1, x, GROUND * P - 2, w, h, flip=(i + seed) % 2 == 1)
    cloud_sizes = [(64, 24), (96, 32), (48, 20)]
    for i in range(3):
        k = (seed + i) % 3
        cw, ch = cloud_sizes[k]
        right = ((seed * 97 + i * 260) % (s.width * P - cw)) + cw
        s.background("bg_cloud_%d.png" % (k + 1), 2, right - cw, top - 8 - (i * 37 + seed * 13) % 60 - ch, cw, ch)
    near_sizes = [(160, 64), (64, 24), (32, 56)]
    for i in range(2):
        k = (seed * 5 + i) % 3
        nw, nh = near_sizes[k]
        x = (seed * 151 + i * 370) % (s.width * P - nw)
        c0, c1 = x // P, (x + nw) // P + 1
        if all(s.ground[c] == GROUND for c in range(c0, min(c1, s.width))):
            s.background("bg_near_%d.png" % (k + 1), 0, x, GROUND * P, nw, nh, flip=i == 1)
    for c in range(s.width):
        if s.ground[c] == GROUND and (c * 13 + seed * 7) % 9 == 0:
            s.deco.setdefault((c, GROUND), [T_GRASS, T_FLOWER, T_ROCK][(c + seed) % 3])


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
def stage1():
    secs = [Section(WIDTH) for _ in range(10)]
    a = secs[0]
    a.trigger("Player", 4, GROUND + 5)
    a.enemy(BLOB, 30, GROUND)                 # a still blob: the first thing to jump over
    spikes(a, 42, 2)

    b = secs[1]
    steps(b, 8, 1, tread=8)                   # a one-row step is climbed by running
    pit(b, 26, 3)
    spikes(b, 40, 2)

    c = secs[2]
    wall(c, 10, 6, 2)                         # two rows: jump onto it
    pit(c, 30, 4)
    bird(c, 44, GROUND + 1)

    d = secs[3]
    double_jump_item(d, 10)                   # the item launches a high jump over the wall
    wall(d, 17, 4, 6)
    spikes(d, 36, 3)

    e = secs[4]
    pit(e, 8, 5)
    e.platform(18, GROUND + 2, 6)
    pit(e, 16, 12)
    blob(e, 38)

    f = secs[5]
    double_jump_item(f, 6)
    pit(f, 7, 8)                              # too wide for a plain jump
    short_fireline(f, 36, 2)

    g = secs[6]
    steps(g, 6, 2, tread=7)
    spikes(g, 30, 3)
    pit(g, 40, 4)

    h = secs[7]
    blob(h, 14, action=BACK_AND_FORTH, info="1.5s0s-128,0", wait2=0.5, end=0.5)
    pit(h, 26, 4)
    bird(h, 42, GROUND + 1, action=BACK_AND_FORTH, info="1s0s0,64", wait2=0.4, end=0.4)

    i = secs[8]
    spikes(i, 8, 2)
    wall(i, 20, 5, 2)
    spikes(i, 36, 3)

    j = secs[9]
    goal(j, WIDTH - RUNWAY)
    for n, s in enumerate(secs):
        scenery(s, n + 1, 1)
    return secs


# --- stage 2: normal; adds the kick mode ------------------------------------------------
def stage2():
    secs = [Section(WIDTH) for _ in range(10)]
    a = secs[0]
    a.trigger("Player", 4, GROUND + 5)
    spikes(a, 26, 3)
    pit(a, 38, 4)

    b = secs[1]
    wall(b, 6, 5, 2)
    spikes(b, 11, 3)
    bird(b, 24, GROUND + 1)
    pit(b, 36, 5)

    c = secs[2]
    double_jump_item(c, 6)
    wall(c, 13, 6, 6)
    pit(c, 30, 4)
    blob(c, 42)

    d = secs[3]                               # the first kick zone: hop across a lava lake
    kick_zone_start(d, 10)
    pit(d, 16, WIDTH - 16)
    d.fireline(26, GROUND + 2, 2)
    ceiling_fireline(d, 34, GROUND + 12)
    d.fireline(42, GROUND, 3)

    e = secs[4]
    pit(e, 0, 22)
    ceiling_fireline(e, 6, GROUND + 10)
    e.fireline(14, GROUND + 1, 3)
    kick_zone_end(e, 30)

    f = secs[5]
    spikes(f, 6, 3)
    steps(f, 16, 2, tread=6)
    pit(f, 30, 5)
    bird(f, 44, GROUND + 1, action=BACK_AND_FORTH, info="0.8s0s0,96", wait2=0.2, end=0.2)

    g = secs[6]
    blob(g, 8, action=BACK_AND_FORTH, info="1s0s-96,0", wait2=0.3, end=0.3)
    double_jump_item(g, 22)
    pit(g, 23, 8)
    spikes(g, 42, 2)

    h = secs[7]                               # the second kick zone, with a moving hazard
    kick_zone_start(h, 8)
    pit(h, 14, WIDTH - 14)
    h.enemy(BALL, 24, GROUND + 5, action=ROLLING, info="2s0s0,96,12")
    ceiling_fireline(h, 34, GROUND + 11)
    h.fireline(44, GROUND, 4)

    i = secs[8]
    pit(i, 0, 14)
    i.fireline(6, GROUND + 1, 3)
    kick_zone_end(i, 22)
    spikes(i, 34, 3)

    j = secs[9]
    pit(j, 4, 5)
    goal(j, WIDTH - RUNWAY)
    for n, s in enumerate(secs):
        scenery(s, n + 11, 2)
    return secs


# --- stage 3: hard; adds the jet mode and moving enemies of every pattern ----------------
def stage3():
    secs = [Section(WIDTH) for _ in range(10)]
    a = secs[0]
    a.trigger("Player", 4, GROUND + 5)
    spikes(a, 24, 4)
    a.enemy(FIRE, 34, GROUND + 1)
    pit(a, 40, 5)

    b = secs[1]
    b.enemy(MISSILE, 40, GROUND + 1, action=MOVE_ONCE, info="3s0s-1920,0", first=0.5)
    wall(b, 8, 4, 2)
    pit(b, 12, 5)
    b.enemy(FIRE, 28, HEIGHT - 2, action=MOVE_LOOP, info="1.6s0s0,-960")

    c = secs[2]
    c.enemy(BALL, 10, GROUND, action=ROLLING, info="1.6s0s0,80,-12")
    double_jump_item(c, 20)
    wall(c, 27, 5, 6)
    bird(c, 42, GROUND + 1, action=BACK_AND_FORTH, info="0.6s0s0,96", wait2=0.2, end=0.2)

    d = secs[3]
    spikes(d, 6, 4)
    d.enemy(FIRE, 20, 1, action=MOVE_LOOP, info="1.4s0s0,960")
    pit(d, 28, 5)
    blob(d, 42, action=BACK_AND_FORTH, info="0.8s0s-128,0", wait2=0.2, end=0.2)

    e = secs[4]                               # the jet zone: fly through gates of fire
    jet_zone_start(e, 10)
    pit(e, 14, WIDTH - 14)
    ceiling_fireline(e, 24, GROUND + 11)
    e.fireline(32, GROUND - 2, 6)
    ceiling_fireline(e, 40, GROUND + 9)

    f = secs[5]
    pit(f, 0, 30)
    f.fireline(6, GROUND - 2, 7)
    ceiling_fireline(f, 14, GROUND + 10)
    f.enemy(BIRD, 22, GROUND + 8, action=BACK_AND_FORTH, info="1s0s0,-160", wait2=0.3, end=0.3)
    jet_zone_end(f, 34)

    g = secs[6]                               # the missile meets the runner on the flat, cols 2 to 6
    g.enemy(MISSILE, 44, GROUND + 1, action=MOVE_ONCE, info="2.5s0s-1920,0", first=0.8)
    spikes(g, 18, 4)
    pit(g, 26, 4)
    g.enemy(BALL, 38, GROUND, action=ROLLING, info="1.2s0s0,64,15")

    h = secs[7]                               # a short kick zone among moving fire
    kick_zone_start(h, 8)
    pit(h, 12, 30)
    h.enemy(FIRE, 22, HEIGHT - 2, action=MOVE_LOOP, info="1.2s0s0,-960")
    ceiling_fireline(h, 30, GROUND + 10)
    h.fireline(36, GROUND - 1, 4)
    kick_zone_end(h, 44)

    i = secs[8]
    double_jump_item(i, 6)
    pit(i, 7, 8)
    bird(i, 30, GROUND + 1, action=BACK_AND_FORTH, info="0.5s0s0,80", wait2=0.1, end=0.1)
    spikes(i, 40, 4)

    j = secs[9]
    j.enemy(FIRE, 6, HEIGHT - 2, action=MOVE_LOOP, info="1s0s0,-960")
    goal(j, WIDTH - RUNWAY)
    for n, s in enumerate(secs):
        scenery(s, n + 21, 3)
    return secs


STAGES = {1: stage1, 2: stage2, 3: stage3}
