"""Bitmap fonts in the AngelCode text format, drawn as pixel art from the TrueType fonts.

Each glyph is rendered on the art grid without anti-aliasing, filled, outlined, scaled up by the
content scale factor and packed into one page picture. All metrics in the .fnt file are texture
pixels, as bitmap-font tools write them.
"""

from PIL import Image, ImageDraw

import canvas as cv
import sheets
from palette import INK, LIME, NAVY, SILVER, WHITE, YELLOW

CHARSET = (" !\"#%&'()*+,-./0123456789:;<=>?@"
           "ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz")

STYLES = {
    # The result screen's and the lost run's distance label: big, gold, heavy outline. The game
    # writes those labels as "45 s", so the font draws its "s" as a percent sign, small enough
    # to keep the letter's width: the labels keep the place the screens give them.
    "ending_font": dict(path=cv.MPLUS_BLACK, size=36, bold=False, fill=YELLOW, shade=LIME,
                        thickness=2, shadow=NAVY, spacing=1, drawn_as={"s": "%"}),
    # A small white pixel font for timers.
    "time_font_white": dict(path=cv.DOTGOTHIC, size=16, bold=True, fill=WHITE, shade=SILVER,
                            thickness=1, shadow=None, spacing=0),
}


def _glyph(ch, style):
    f = cv.font(style["path"], style["size"])
    ascent, descent = f.getmetrics()
    margin = style["size"]
    mask = Image.new("L", (style["size"] * 3, ascent + descent + 2 * margin), 0)
    ImageDraw.Draw(mask).text((margin, margin), ch, font=f, fill=255)
    mask = mask.point(lambda v: 255 if v >= 128 else 0)
    if style["bold"]:
        heavy = mask.copy()
        heavy.paste(255, (1, 0), mask)
        mask = heavy
    advance = int(round(f.getlength(ch))) + style["spacing"] + (1 if style["bold"] else 0)
    box = mask.getbbox()
    if box is None:
        return None, 0, 0, advance
    left, top, right, bottom = box
    # The colour bands follow the line, not the glyph, so small letters match capitals.
    ref = Image.new("L", mask.size, 0)
    ImageDraw.Draw(ref).text((margin, margin), "H", font=f, fill=255)
    _, cap_top, _, cap_bottom = ref.point(lambda v: 255 if v >= 128 else 0).getbbox()
    cut = cap_top + (cap_bottom - cap_top) * 0.55
    body = cv.banded_text(mask, style["fill"], style["shade"], split=cut / mask.height).crop(box)
    pad = style["thickness"] + (1 if style["shadow"] else 0)
    img = cv.pad(body, pad)
    cv.outline(img, INK, thickness=style["thickness"])
    if style["shadow"]:
        shadowed = cv.new(img.width, img.height)
        cv.paste(shadowed, cv.silhouette(img, style["shadow"]), 1, 1)
        cv.paste(shadowed, img, 0, 0)
        img = shadowed
    return img, left - margin - pad, top - margin - pad, advance


def _glyph_drawn_as(ch, shown, style):
    """The glyph of `ch` drawn as the character `shown`, at the largest size up to the style's
    whose advance is no wider than that of `ch`, sitting on the same baseline."""
    full = _glyph(ch, style)
    ascent = cv.font(style["path"], style["size"]).getmetrics()[0]
    for size in range(style["size"], 0, -1):
        smaller = dict(style, size=size)
        img, xoff, yoff, advance = _glyph(shown, smaller)
        if advance <= full[3]:
            return img, xoff, yoff + ascent - cv.font(style["path"], size).getmetrics()[0], full[3]
    return full


def build(name):
    """Returns (fnt text, page image) for the font `name` of STYLES."""
    style = STYLES[name]
    f = cv.font(style["path"], style["size"])
    ascent, descent = f.getmetrics()
    scale = cv.SCALE
    glyphs = {}
    metrics = {}
    drawn_as = style.get("drawn_as", {})
    for ch in CHARSET:
        if ch in drawn_as:
            img, xoff, yoff, advance = _glyph_drawn_as(ch, drawn_as[ch], style)
        else:
            img, xoff, yoff, advance = _glyph(ch, style)
        metrics[ch] = (xoff, yoff, advance)
        if img is not None:
            glyphs["%05d" % ord(ch)] = cv.upscale(img, scale)
    page, rects = sheets.pack(glyphs)
    page_name = name + ".png"
    outline = style["thickness"]
    lines = [
        'info face="%s" size=%d bold=%d italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d outline=%d'
        % (name, style["size"] * scale, 1 if style["bold"] else 0, sheets.PADDING, sheets.PADDING,
           outline * scale),
        'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 '
        'redChnl=0 greenChnl=0 blueChnl=0'
        % ((ascent + descent) * scale, ascent * scale, page.width, page.height),
        'page id=0 file="%s"' % page_name,
        'chars count=%d' % len(CHARSET),
    ]
    for ch in sorted(CHARSET, key=ord):
        xoff, yoff, advance = metrics[ch]
        key = "%05d" % ord(ch)
        x, y, w, h = rects.get(key, (0, 0, 0, 0))
        lines.append(
            'char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d '
            'xadvance=%-5d page=0  chnl=15'
            % (ord(ch), x, y, w, h, xoff * scale, yoff * scale, advance * scale))
    lines.append("")
    return "\n".join(lines), page


def fonts():
    """Font name -> (fnt text, page image) for both bitmap fonts."""
    return {name: build(name) for name in STYLES}
