"""Buttons, plates, words and icons of every screen.

Buttons are rounded plates with a two-art-pixel dark outline, a one-pixel highlight along the top
and a shaded lower band; their words are drawn from the game's fonts on the art grid.
"""

import canvas as cv
import player
import figures
from palette import (BLUE, CYAN, GREEN, GUNMETAL, INK, LIME, NAVY, SILVER, SKY, SLATE, TEAL,
                     WHITE, YELLOW)

# Plate colour schemes: (body, shade, highlight).
SCHEMES = {
    "green": (GREEN, TEAL, LIME),
    "blue": (SKY, BLUE, CYAN),
    "navy": (BLUE, NAVY, SKY),
    "grey": (SLATE, GUNMETAL, SILVER),
    "gold": (YELLOW, LIME, WHITE),
}

BIG = cv.MPLUS_BLACK
PIXEL = cv.DOTGOTHIC


def words(text, size=18, path=BIG, fill=WHITE, shade=None, outline=INK, thickness=1,
          bold=False, shadow=None):
    """A line of text as a picture: filled (optionally in two bands), outlined, with a shadow."""
    # The pixel font made bold already gains a pixel per letter; it needs no extra spacing.
    spacing = 0 if (path == PIXEL and bold) else 1
    mask = cv.text_mask(text, size=size, bold=bold, path=path, spacing=spacing)
    if shade is None:
        body = cv.mask_to_image(mask, fill)
    else:
        body = cv.banded_text(mask, fill, shade, split=0.55)
    margin = thickness + (1 if shadow else 0)
    img = cv.pad(body, margin)
    cv.outline(img, outline, thickness=thickness)
    if shadow:
        out = cv.new(img.width, img.height)
        cv.paste(out, cv.silhouette(img, shadow), 1, 1)
        cv.paste(out, img, 0, 0)
        img = out
    return img


def plate(w, h, scheme="blue", radius=6):
    body, shade, light = SCHEMES[scheme]
    img = cv.new(w, h)
    cv.rounded(img, 0, 0, w, h, radius, INK)
    cv.rounded(img, 2, 2, w - 4, h - 4, max(1, radius - 2), shade)
    cv.rounded(img, 2, 2, w - 4, h - 7, max(1, radius - 2), body)
    cv.hline(img, 2 + radius - 2, 3, w - 4 - 2 * (radius - 2), light)
    return img


def centre(dst, src, dx=0, dy=0):
    cv.paste(dst, src, (dst.width - src.width) // 2 + dx, (dst.height - src.height) // 2 + dy)


def button(w, h, text, scheme="blue", size=18, icon=None):
    img = plate(w, h, scheme)
    label = words(text, size=size, shadow=SCHEMES[scheme][1] if scheme != "gold" else None)
    if icon is None:
        centre(img, label, 0, -1)
    else:
        gap = 4
        total = icon.width + gap + label.width
        x = (w - total) // 2
        cv.paste(img, icon, x, (h - icon.height) // 2 - 1)
        cv.paste(img, label, x + icon.width + gap, (h - label.height) // 2 - 1)
    return img


# Small glyph icons, drawn white with a dark outline so they sit on any plate.

def icon_play():
    img = cv.new(12, 14)
    cv.polygon(img, [(1, 1), (10, 6), (1, 12)], WHITE)
    return cv.outline(img, INK)


def icon_house():
    img = cv.new(14, 14)
    cv.polygon(img, [(6, 1), (12, 7), (1, 7)], WHITE)
    cv.rect(img, 3, 7, 8, 6, WHITE)
    cv.rect(img, 6, 9, 2, 4, NAVY)
    return cv.outline(img, INK)


def icon_speaker(on):
    img = cv.new(20, 16)
    cv.rect(img, 2, 5, 4, 6, WHITE)
    cv.polygon(img, [(5, 5), (10, 1), (10, 14), (5, 10)], WHITE)
    if on:
        for x, top, length in ((12, 5, 6), (15, 3, 10)):
            cv.vline(img, x, top, length, WHITE)
    else:
        for d in range(5):
            cv.put(img, 13 + d, 5 + d, SILVER)
            cv.put(img, 17 - d, 5 + d, SILVER)
    return cv.outline(img, INK)


def icon_share():
    img = cv.new(20, 20)
    points = [(15, 4), (4, 10), (15, 16)]
    cv.thick_line(img, points[0], points[1], WHITE, 2)
    cv.thick_line(img, points[1], points[2], WHITE, 2)
    for x, y in points:
        cv.ellipse(img, x - 3, y - 3, 6, 6, WHITE)
    return cv.outline(img, INK)


def round_button(size, scheme, icon):
    body, shade, light = SCHEMES[scheme]
    img = cv.new(size, size)
    cv.ellipse(img, 0, 0, size, size, INK)
    cv.ellipse(img, 2, 2, size - 4, size - 4, shade)
    cv.ellipse(img, 2, 2, size - 4, size - 6, body)
    cv.hline(img, size // 2 - 4, 3, 8, light)
    centre(img, icon, 0, -1)
    return img


def pause_icon():
    img = cv.new(12, 14)
    cv.rect(img, 1, 1, 3, 12, WHITE)
    cv.rect(img, 7, 1, 3, 12, WHITE)
    return cv.outline(img, INK)


def question_icon():
    return words("?", size=22, shadow=None)


def gear_icon():
    """A cog of eight teeth around a hole, for the settings button."""
    rows = [
        "......XXXX......",
        "......XXXX......",
        "..XX..XXXX..XX..",
        ".XXXXXXXXXXXXXX.",
        "..XXXXXXXXXXXX..",
        "..XXXX....XXXX..",
        "XXXXX......XXXXX",
        "XXXX........XXXX",
        "XXXX........XXXX",
        "XXXXX......XXXXX",
        "..XXXX....XXXX..",
        "..XXXXXXXXXXXX..",
        ".XXXXXXXXXXXXXX.",
        "..XX..XXXX..XX..",
        "......XXXX......",
        "......XXXX......",
    ]
    return cv.outline(cv.pad(cv.from_ascii(rows, {"X": WHITE}), 1), INK)


def stars(count, colour=YELLOW):
    img = cv.new(count * 13, 12)
    for i in range(count):
        x = i * 13 + 5
        cv.polygon(img, [(x, 0), (x + 2, 4), (x + 6, 4), (x + 3, 7), (x + 4, 11), (x, 8),
                         (x - 4, 11), (x - 3, 7), (x - 6, 4), (x - 2, 4)], colour)
    return cv.outline(cv.pad(img, 1), INK)


def padlock():
    img = cv.new(20, 24)
    cv.rounded(img, 4, 1, 12, 14, 5, SILVER)
    cv.rounded(img, 7, 4, 6, 11, 2, GUNMETAL)
    cv.rect(img, 2, 10, 16, 12, YELLOW)
    cv.rect(img, 2, 19, 16, 3, LIME)
    cv.rect(img, 9, 14, 2, 4, INK)
    return cv.outline(img, INK)


def bar(w, h, fill, shade, light):
    img = cv.new(w, h)
    cv.rounded(img, 0, 0, w, h, h // 2, INK)
    cv.rounded(img, 2, 2, w - 4, h - 4, max(1, h // 2 - 2), shade)
    cv.rounded(img, 2, 2, w - 4, h - 6, max(1, h // 2 - 2), fill)
    cv.hline(img, h // 2, 3, w - h, light)
    return img


def meter_empty(w, h):
    img = bar(w, h, NAVY, INK, GUNMETAL)
    # Tick marks every tenth of the way.
    for k in range(1, 10):
        x = 2 + (w - 4) * k // 10
        cv.vline(img, x, h - 5, 2, SLATE)
    return img


def meter_full(w, h):
    img = bar(w, h, LIME, GREEN, WHITE)
    for k in range(1, 10):
        x = 2 + (w - 4) * k // 10
        cv.vline(img, x, h - 5, 2, GREEN)
    return img


def banner(w, h, text, scheme="navy", size=24, sub=None):
    img = plate(w, h, scheme, radius=8)
    label = words(text, size=size, fill=YELLOW, shade=LIME, thickness=2, shadow=INK)
    if sub is None:
        centre(img, label, 0, -1)
    else:
        small = words(sub, size=16, path=PIXEL, bold=True)
        top = (h - label.height - small.height) // 2
        cv.paste(img, label, (w - label.width) // 2, top - 1)
        cv.paste(img, small, (w - small.width) // 2, top + label.height - 1)
    return img


def panel(w, h, border=SKY, fill=NAVY, alpha=255):
    img = cv.new(w, h)
    cv.rounded(img, 0, 0, w, h, 8, INK)
    cv.rounded(img, 2, 2, w - 4, h - 4, 6, border)
    cv.rounded(img, 4, 4, w - 8, h - 8, 5, fill)
    if alpha != 255:
        px = img.load()
        for y in range(h):
            for x in range(w):
                r, g, b, a = px[x, y]
                if a and (r, g, b) == fill:
                    px[x, y] = (r, g, b, alpha)
    return img


# ---- the play scene's head-up display and overlays ----

def hud_frames():
    out = {}
    frame = panel(220, 34, border=SKY, fill=NAVY, alpha=160)
    out["main_frame_score.png"] = frame
    out["main_frame_distance_1.png"] = meter_empty(200, 18)
    out["main_frame_distance_2.png"] = meter_full(200, 18)
    out["main_frame_pause.png"] = round_button(32, "blue", pause_icon())
    out["main_taptostart.png"] = words("TAP TO START", size=24, fill=YELLOW, shade=LIME,
                                       thickness=2, shadow=NAVY)
    out["main_pause.png"] = banner(160, 48, "PAUSE")
    out["main_btn_backgame.png"] = button(136, 44, "BACK", "green", icon=icon_play())
    out["main_btn_backtitle.png"] = button(136, 44, "TITLE", "blue", icon=icon_house())
    out["loading_gage_empty.png"] = meter_empty(240, 22)
    out["loading_gage_full.png"] = meter_full(240, 22)
    out["loading_btn_gamestart.png"] = button(148, 44, "GAME START", "green", size=17)
    out["loading_text.png"] = words("LOADING", size=20, fill=WHITE, shade=SILVER, shadow=NAVY)
    return out


def select_frames():
    out = {}
    out["main_select_title.png"] = banner(280, 52, "STAGE SELECT", size=26)
    for name, text, scheme, count in (("easy", "EASY", "green", 1), ("normal", "NORMAL", "blue", 2),
                                      ("hard", "HARD", "navy", 3)):
        img = plate(240, 72, scheme, radius=10)
        label = words(text, size=30, fill=WHITE, shade=SILVER, thickness=2, shadow=SCHEMES[scheme][1])
        cv.paste(img, label, 16, 10)
        cv.paste(img, stars(count), 18, 72 - 26)
        # A small runner beside the word, so the plates read as stages of the same game.
        runner = player.draw("run_1")
        cv.paste(img, runner, 240 - runner.width - 14, 8)
        out["main_select_%s.png" % name] = img
    lock = plate(240, 72, "grey", radius=10)
    centre(lock, padlock(), 0, -2)
    out["main_select_lock.png"] = lock
    out["main_select_titleback.png"] = button(120, 40, "BACK", "blue", icon=icon_house())
    return out


# ---- help pictures ----

def _help_row(img, y, icon, text, colour=WHITE):
    cv.paste(img, icon, 14 + (28 - icon.width) // 2, y + (24 - icon.height) // 2)
    label = words(text, size=16, path=PIXEL, bold=True, fill=colour)
    cv.paste(img, label, 48, y + (24 - label.height) // 2)


def help_picture():
    w, h = 288, 300
    img = panel(w, h, border=CYAN, fill=NAVY)
    title = words("HOW TO PLAY", size=24, fill=YELLOW, shade=LIME, thickness=2, shadow=INK)
    cv.paste(img, title, (w - title.width) // 2, 10)
    rows = [
        (player.draw("jump_2"), "TAP TO JUMP"),
        (figures.jump_item(1), "TOUCH IT: SUPER JUMP"),
        (figures.item_kick(), "KICK ZONE: TAP TO KICK"),
        (figures.item_jet(), "JET ZONE: HOLD TO FLY"),
        (figures.blob(1), "AVOID SPIKES, FIRE, FOES"),
        (figures.goal(1).crop((12, 0, 32, 22)), "RUN TO THE GOAL!"),
    ]
    y = 52
    for icon, text in rows:
        _help_row(img, y, icon, text, YELLOW if text.endswith("!") else WHITE)
        y += 38
    return img


def help_banner(title, line, scheme):
    img = plate(240, 56, scheme, radius=8)
    top = words(title, size=22, fill=YELLOW, shade=LIME, thickness=2, shadow=INK)
    bottom = words(line, size=16, path=PIXEL, bold=True)
    cv.paste(img, top, (240 - top.width) // 2, 5)
    cv.paste(img, bottom, (240 - bottom.width) // 2, 56 - bottom.height - 8)
    return img


def help_frames():
    back = cv.new(320, 480)
    cv.rect(back, 0, 0, 320, 480, INK, 200)
    return {
        "help_back.png": back,
        "help_help.png": help_picture(),
        "main_help_1.png": help_banner("TAP TO JUMP!", "JUMP OVER THE SPIKES", "green"),
        "main_help_2.png": help_banner("KICK MODE!", "TAP TO KICK IN THE AIR", "blue"),
        "main_help_3.png": help_banner("JET MODE!", "HOLD THE SCREEN TO FLY", "navy"),
    }


# ---- title and result screen parts ----

def title_small_frames():
    return {
        "title_btn_start.png": button(130, 48, "START", "green", size=22),
        "title_btn_worldranking.png": button(130, 48, "RANKING", "blue", size=20),
        "title_btn_tamsel.png": button(160, 40, "MORE GAMES", "navy", size=17),
        "title_new.png": _new_badge(),
        "title_icon_speaker_on.png": round_button(32, "blue", icon_speaker(True)),
        "title_icon_speaker_off.png": round_button(32, "grey", icon_speaker(False)),
        "title_icon_help.png": round_button(32, "blue", question_icon()),
        "title_icon_settings.png": round_button(32, "blue", gear_icon()),
    }


def _new_badge():
    img = plate(40, 22, "gold", radius=5)
    label = words("NEW", size=16, path=PIXEL, fill=INK, outline=YELLOW)
    centre(img, label, 0, -1)
    return img


def ending_small_frames():
    record = plate(64, 40, "gold", radius=6)
    for text, y in (("NEW", 5), ("RECORD", 20)):
        label = words(text, size=16, path=PIXEL, fill=INK, outline=YELLOW)
        cv.paste(record, label, (64 - label.width) // 2, y - 2)
    return {
        "ending_gameclear.png": words("GAME CLEAR", size=40, fill=YELLOW, shade=LIME, thickness=2,
                                      shadow=NAVY),
        "ending_gameover.png": words("GAME OVER", size=40, fill=SILVER, shade=SLATE, thickness=2,
                                     shadow=INK),
        "ending_newrecord.png": record,
        "ending_detailback.png": panel(300, 220, border=SKY, fill=NAVY, alpha=200),
        "ending_detailsmallback.png": panel(240, 56, border=SKY, fill=NAVY, alpha=200),
        "ending_btn_retry.png": button(180, 48, "RETRY", "green", size=22),
        "ending_btn_title.png": button(180, 44, "TITLE", "blue", size=20),
        "ending_btn_moreapps.png": button(180, 48, "MORE GAMES", "navy", size=20),
        "ending_icon_twitter.png": round_button(44, "blue", icon_share()),
    }
