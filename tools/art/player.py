"""The player character: a small white runner with a blue visor, drawn from poses.

Each pose places the joints of a stick figure on a 24 x 32 art grid; limbs are stamped with a
square brush, the far limbs one shade darker, and the whole figure gets the dark outline. Every
frame has the same size, because the stage uses the frame's box for collisions.
"""

import canvas as cv
from palette import BLUE, CYAN, GUNMETAL, INK, NAVY, SILVER, SKY, SLATE, WHITE

WIDTH, HEIGHT = 24, 32

# Joint sets: shoulders/hips are derived from the body position; limbs list (mid, end) points
# relative to the body origin (the hip centre). Positive y is down on the art grid.
STAY = dict(body=(12, 22), lean=0,
            back_arm=[(-2, -3), (-3, -1)], front_arm=[(4, -3), (5, -1)],
            back_leg=[(-2, 4), (-2, 7)], front_leg=[(2, 4), (2, 7)])

POSES = {
    "stay": STAY,
    # Run cycle: contact, passing, contact with the other leg, passing.
    "run_1": dict(body=(12, 22), lean=1,
                  back_arm=[(1, -4), (4, -3)], front_arm=[(-1, -4), (-4, -3)],
                  back_leg=[(-3, 3), (-6, 6)], front_leg=[(4, 3), (6, 7)]),
    "run_2": dict(body=(12, 21), lean=1,
                  back_arm=[(-1, -3), (0, -2)], front_arm=[(2, -3), (3, -1)],
                  back_leg=[(1, 2), (-1, 5)], front_leg=[(1, 4), (0, 8)]),
    "run_3": dict(body=(12, 22), lean=1,
                  back_arm=[(-1, -4), (-4, -3)], front_arm=[(1, -4), (4, -3)],
                  back_leg=[(4, 3), (6, 7)], front_leg=[(-3, 3), (-6, 6)]),
    "run_4": dict(body=(12, 21), lean=1,
                  back_arm=[(2, -3), (3, -1)], front_arm=[(-1, -3), (0, -2)],
                  back_leg=[(1, 4), (0, 8)], front_leg=[(1, 2), (-1, 5)]),
    # Jump: crouch, then stretch.
    "jump_1": dict(body=(12, 24), lean=1,
                   back_arm=[(-4, -2), (-6, 0)], front_arm=[(-1, -2), (-3, 0)],
                   back_leg=[(2, 2), (-2, 5)], front_leg=[(4, 2), (1, 5)]),
    "jump_2": dict(body=(12, 20), lean=0,
                   back_arm=[(-4, -7), (-5, -10)], front_arm=[(4, -7), (5, -10)],
                   back_leg=[(-1, 4), (-2, 8)], front_leg=[(2, 3), (3, 6)]),
    # Kick: a flying kick with a trail, then two tumbling poses for the top of the kick jump.
    "kick_1": dict(body=(10, 20), lean=-1,
                   back_arm=[(-3, -4), (-6, -5)], front_arm=[(-1, -5), (-4, -7)],
                   back_leg=[(-1, 4), (-4, 6)], front_leg=[(5, 1), (10, 1)],
                   trail=True),
    "kick_2": dict(body=(12, 22), lean=0, head=(0, 2),
                   back_arm=[(3, -2), (5, 0)], front_arm=[(4, -3), (6, -1)],
                   back_leg=[(3, -1), (5, 2)], front_leg=[(4, 0), (6, 3)]),
    "kick_3": dict(body=(12, 22), lean=1,
                   back_arm=[(-4, -4), (-6, -6)], front_arm=[(4, -5), (6, -7)],
                   back_leg=[(-2, 3), (-4, 6)], front_leg=[(4, 3), (7, 6)]),
    # Jet: upright with a pack on the back; the flame size changes between frames.
    "jet_1": dict(body=(13, 21), lean=0, pack=True, flame=3,
                  back_arm=[(2, -3), (4, -2)], front_arm=[(4, -3), (6, -3)],
                  back_leg=[(-1, 4), (-1, 7)], front_leg=[(1, 4), (2, 7)]),
    "jet_2": dict(body=(13, 20), lean=0, pack=True, flame=2,
                  back_arm=[(2, -3), (4, -2)], front_arm=[(4, -3), (6, -3)],
                  back_leg=[(-1, 4), (-1, 7)], front_leg=[(1, 4), (2, 7)]),
    "jet_3": dict(body=(13, 21), lean=0, pack=True, flame=0,
                  back_arm=[(2, -2), (4, 0)], front_arm=[(4, -2), (6, -1)],
                  back_leg=[(-2, 4), (-3, 7)], front_leg=[(2, 4), (4, 6)]),
    # Death: a startled hop with crossed-out eyes.
    "die_1": dict(body=(12, 22), lean=0, dead=True,
                  back_arm=[(-5, -6), (-7, -9)], front_arm=[(5, -6), (7, -9)],
                  back_leg=[(-3, 3), (-5, 6)], front_leg=[(3, 3), (5, 6)]),
}


def _limb_layer(start, points, colour, size, boot=None):
    layer = cv.new(WIDTH, HEIGHT)
    prev = start
    for p in points:
        cv.thick_line(layer, prev, p, colour, size)
        prev = p
    if boot:
        x, y = prev
        cv.rect(layer, x - 1, y - 1, 4, 3, boot[0])
        cv.hline(layer, x - 1, y + 1, 4, boot[1])
    return cv.outline(layer, INK)


def _head_layer(cx, top, dead):
    layer = cv.new(WIDTH, HEIGHT)
    cv.ellipse(layer, cx - 7, top, 14, 12, WHITE)
    # Back of the helmet shaded, so the head reads as round.
    cv.ellipse(layer, cx - 7, top + 3, 4, 7, SILVER)
    cv.ellipse(layer, cx - 6, top, 12, 11, WHITE)
    cv.hline(layer, cx - 4, top + 1, 4, CYAN)
    # Antenna tip.
    cv.put(layer, cx - 1, top - 1, CYAN)
    # Visor.
    cv.rounded(layer, cx - 1, top + 4, 8, 5, 1, NAVY)
    cv.rect(layer, cx, top + 5, 6, 3, SKY)
    if dead:
        for d in range(3):
            cv.put(layer, cx + d, top + 5 + d, INK)
            cv.put(layer, cx + 2 - d, top + 5 + d, INK)
            cv.put(layer, cx + 3 + d, top + 5 + d, INK)
            cv.put(layer, cx + 5 - d, top + 5 + d, INK)
    else:
        cv.hline(layer, cx + 1, top + 5, 2, CYAN)
        cv.put(layer, cx + 1, top + 6, CYAN)
        cv.put(layer, cx + 5, top + 5, CYAN)
    return cv.outline(layer, INK)


def _torso_layer(bx, by, lean):
    layer = cv.new(WIDTH, HEIGHT)
    cv.rounded(layer, bx - 3 + lean, by - 7, 8, 8, 2, BLUE)
    cv.rect(layer, bx - 3 + lean, by - 6, 2, 6, NAVY)
    cv.rect(layer, bx + 1 + lean, by - 5, 3, 2, SKY)
    return cv.outline(layer, INK)


def _pack_layer(bx, by, flame):
    layer = cv.new(WIDTH, HEIGHT)
    cv.rounded(layer, bx - 8, by - 8, 5, 9, 1, SLATE)
    cv.rect(layer, bx - 8, by - 8, 5, 1, SILVER)
    cv.rect(layer, bx - 7, by + 1, 3, 1, GUNMETAL)
    _flame(layer, bx - 7, by + 2, flame)
    return cv.outline(layer, INK)


def _flame(img, x, y, size):
    if size <= 0:
        cv.rect(img, x, y, 3, 1, SKY)
        return
    length = 2 + size * 2
    for i in range(length):
        w = 3 if i < length - 2 else 1
        colour = CYAN if i < length // 2 else (SKY if i < length - 1 else BLUE)
        cv.rect(img, x + (3 - w) // 2, y + i, w, 1, colour)
    cv.put(img, x + 1, y, WHITE)


def draw(name):
    pose = POSES[name]
    img = cv.new(WIDTH, HEIGHT)
    bx, by = pose["body"]
    lean = pose["lean"]
    hx, hy = pose.get("head", (0, 0))
    hip_back = (bx - 1, by)
    hip_front = (bx + 1, by)
    shoulder_back = (bx - 1 + lean, by - 5)
    shoulder_front = (bx + 2 + lean, by - 5)

    def rel(points):
        return [(bx + dx, by + dy) for dx, dy in points]

    # Parts are outlined one by one, far to near, so limbs stay readable over the body.
    layers = []
    if pose.get("trail"):
        trail = cv.new(WIDTH, HEIGHT)
        for row, start, length in ((by - 5, 2, 5), (by - 1, 1, 6), (by + 3, 3, 4)):
            cv.hline(trail, start, row, length, CYAN)
            cv.put(trail, start, row, SKY)
        layers.append(cv.outline(trail, INK))
    if pose.get("pack"):
        layers.append(_pack_layer(bx, by, pose["flame"]))
    layers.append(_limb_layer(shoulder_back, rel(pose["back_arm"]), SILVER, 2))
    layers.append(_limb_layer(hip_back, rel(pose["back_leg"]), SILVER, 2, boot=(NAVY, INK)))
    layers.append(_torso_layer(bx, by, lean))
    layers.append(_limb_layer(hip_front, rel(pose["front_leg"]), WHITE, 2, boot=(BLUE, NAVY)))
    layers.append(_head_layer(bx + 1 + lean + hx, by - 18 + hy, pose.get("dead", False)))
    layers.append(_limb_layer(shoulder_front, rel(pose["front_arm"]), WHITE, 2))
    for layer in layers:
        cv.paste(img, layer, 0, 0)
    return img


def frames():
    """Frame name -> art-resolution image for every player frame."""
    out = {"main_player_stay.png": draw("stay")}
    for i in range(1, 5):
        out["main_player_run_%d.png" % i] = draw("run_%d" % i)
    for i in range(1, 3):
        out["main_player_jump_%d.png" % i] = draw("jump_%d" % i)
    for i in range(1, 4):
        out["main_player_kick_%d.png" % i] = draw("kick_%d" % i)
        out["main_player_jet_%d.png" % i] = draw("jet_%d" % i)
    die = draw("die_1")
    out["main_player_die_1.png"] = die
    out["main_player_die_2.png"] = cv.rotate180(die)
    return out
