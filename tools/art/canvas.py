"""Drawing helpers on the art grid.

Everything is drawn at art resolution (one art pixel = one design point) with aliased primitives
only, then scaled up by a whole factor with nearest-neighbour sampling, so every picture stays
crisp on the 2x sheets.
"""

from PIL import Image, ImageDraw, ImageFont

from palette import INK, rgba

SCALE = 2  # texture pixels per art pixel (the content scale factor)

DOTGOTHIC = "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf"
MPLUS_BLACK = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def new(w, h, colour=None):
    return Image.new("RGBA", (w, h), rgba(colour) if colour else (0, 0, 0, 0))


def upscale(img, factor=SCALE):
    return img.resize((img.width * factor, img.height * factor), Image.NEAREST)


def draw(img):
    return ImageDraw.Draw(img)


def rect(img, x, y, w, h, colour, alpha=255):
    if w > 0 and h > 0:
        draw(img).rectangle([x, y, x + w - 1, y + h - 1], fill=rgba(colour, alpha))


def put(img, x, y, colour, alpha=255):
    if 0 <= x < img.width and 0 <= y < img.height:
        img.putpixel((x, y), rgba(colour, alpha))


def hline(img, x, y, w, colour):
    rect(img, x, y, w, 1, colour)


def vline(img, x, y, h, colour):
    rect(img, x, y, 1, h, colour)


def ellipse(img, x, y, w, h, colour):
    draw(img).ellipse([x, y, x + w - 1, y + h - 1], fill=rgba(colour))


def polygon(img, points, colour):
    draw(img).polygon(points, fill=rgba(colour))


def line(img, p0, p1, colour, width=1):
    draw(img).line([p0, p1], fill=rgba(colour), width=width)


def rounded(img, x, y, w, h, radius, colour):
    draw(img).rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=radius, fill=rgba(colour))


def thick_line(img, p0, p1, colour, size):
    """A line stamped with a square brush of `size` art pixels (limbs, ropes)."""
    (x0, y0), (x1, y1) = p0, p1
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    off = size // 2
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        rect(img, x - off, y - off, size, size, colour)


def opaque(img, x, y):
    return 0 <= x < img.width and 0 <= y < img.height and img.getpixel((x, y))[3] > 0


def outline(img, colour=INK, diagonal=False, thickness=1):
    """Adds a ring of `colour` around every opaque region (into transparent pixels only)."""
    for _ in range(thickness):
        src = img.copy()
        px = src.load()
        out = img.load()
        w, h = img.size
        offsets = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            offsets += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(h):
            for x in range(w):
                if px[x, y][3] != 0:
                    continue
                for dx, dy in offsets:
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < w and 0 <= ny < h and px[nx, ny][3] != 0:
                        out[x, y] = rgba(colour)
                        break
    return img


def paste(dst, src, x, y):
    """Alpha-composites `src` onto `dst` with its top-left corner at (x, y)."""
    dst.alpha_composite(src, (int(x), int(y)))


def recolour(img, mapping):
    """Replaces exact colours (RGB keys) in place, keeping alpha."""
    px = img.load()
    for y in range(img.height):
        for x in range(img.width):
            r, g, b, a = px[x, y]
            if a and (r, g, b) in mapping:
                nr, ng, nb = mapping[(r, g, b)]
                px[x, y] = (nr, ng, nb, a)
    return img


def silhouette(img, colour, alpha=255):
    """Every opaque pixel of `img` painted in one colour."""
    out = new(img.width, img.height)
    sp = img.load()
    op = out.load()
    for y in range(img.height):
        for x in range(img.width):
            if sp[x, y][3]:
                op[x, y] = rgba(colour, alpha)
    return out


def from_ascii(rows, legend):
    """A picture from rows of characters; '.' and ' ' are transparent."""
    h = len(rows)
    w = max(len(r) for r in rows)
    img = new(w, h)
    px = img.load()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in ". ":
                continue
            px[x, y] = rgba(legend[ch])
    return img


def trim(img):
    box = img.getbbox()
    return img.crop(box) if box else img


def text_mask(text, size=16, bold=True, spacing=1, path=DOTGOTHIC, threshold=128):
    """A 0/255 mask of one line of text drawn on the art grid, cropped to its ink.

    Glyphs are thresholded (no anti-aliasing) and, when bold, thickened by one art pixel to the
    right, which is how pixel fonts are made heavy.
    """
    f = font(path, size)
    advance = [f.getlength(ch) for ch in text]
    width = int(sum(advance) + spacing * len(text) + size * 2)
    height = size * 2
    mask = Image.new("L", (width, height), 0)
    d = ImageDraw.Draw(mask)
    x = size // 2
    for ch, adv in zip(text, advance):
        d.text((x, size // 2), ch, font=f, fill=255)
        x += adv + spacing + (1 if bold else 0)
    mask = mask.point(lambda v: 255 if v >= threshold else 0)
    if bold:
        heavy = mask.copy()
        heavy.paste(255, (1, 0), mask)
        mask = heavy
    # Crop vertically to the font's cap-to-descender band so lines of different letters align.
    ref = Image.new("L", (size * 4, height), 0)
    ImageDraw.Draw(ref).text((0, size // 2), "HgjpqyQ|", font=f, fill=255)
    _, top, _, bottom = ref.point(lambda v: 255 if v >= threshold else 0).getbbox()
    box = mask.getbbox()
    if box is None:
        return Image.new("L", (1, bottom - top), 0)
    return mask.crop((box[0], top, box[2], bottom))


def cap_height(size=16, path=DOTGOTHIC, threshold=128):
    """Height of capital letters within a `text_mask` band, and their top offset in it."""
    f = font(path, size)
    ref = Image.new("L", (size * 4, size * 2), 0)
    ImageDraw.Draw(ref).text((0, size // 2), "HgjpqyQ|", font=f, fill=255)
    _, band_top, _, _ = ref.point(lambda v: 255 if v >= threshold else 0).getbbox()
    cap = Image.new("L", (size * 4, size * 2), 0)
    ImageDraw.Draw(cap).text((0, size // 2), "HEX", font=f, fill=255)
    _, top, _, bottom = cap.point(lambda v: 255 if v >= threshold else 0).getbbox()
    return bottom - top, top - band_top


def mask_to_image(mask, colour, alpha=255):
    img = new(mask.width, mask.height)
    img.paste(Image.new("RGBA", mask.size, rgba(colour, alpha)), (0, 0), mask)
    return img


def banded_text(mask, top_colour, bottom_colour, split=0.5, highlight=None):
    """Text filled with two colour bands (and an optional one-pixel highlight row at the top)."""
    img = new(mask.width, mask.height)
    cut = int(round(mask.height * split))
    img.paste(Image.new("RGBA", (mask.width, cut), rgba(top_colour)), (0, 0))
    img.paste(Image.new("RGBA", (mask.width, mask.height - cut), rgba(bottom_colour)), (0, cut))
    out = new(mask.width, mask.height)
    out.paste(img, (0, 0), mask)
    if highlight is not None:
        px = out.load()
        mp = mask.load()
        for y in range(mask.height):
            for x in range(mask.width):
                if mp[x, y] and (y == 0 or not mp[x, y - 1]):
                    px[x, y] = rgba(highlight)
    return out


def pad(img, n):
    out = new(img.width + 2 * n, img.height + 2 * n)
    out.paste(img, (n, n))
    return out


def dither_rect(img, x, y, w, h, colour_a, colour_b, phase=0):
    """A checkerboard of two colours, the pixel-art way to blend bands."""
    px = img.load()
    for yy in range(max(0, y), min(img.height, y + h)):
        for xx in range(max(0, x), min(img.width, x + w)):
            c = colour_a if (xx + yy + phase) % 2 == 0 else colour_b
            px[xx, yy] = rgba(c)


def flip_x(img):
    return img.transpose(Image.FLIP_LEFT_RIGHT)


def rotate180(img):
    return img.transpose(Image.ROTATE_180)
