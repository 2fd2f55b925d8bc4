"""How colours look to people with red-green colour blindness, and how far apart two colours look.

Dichromat vision is simulated with the matrices of Machado, Oliveira and Fernandes (2009) at
severity 1.0 (protanopia: no long-wavelength cones; deuteranopia: no medium-wavelength cones).
They act on linear RGB, so sRGB values are linearised first. Differences are CIEDE2000 in CIELAB
with the D65 white of sRGB.
"""

import functools
import math

_IDENTITY = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
_PROTANOPIA = ((0.152286, 1.052583, -0.204868),
               (0.114503, 0.786281, 0.099216),
               (-0.003882, -0.048116, 1.051998))
_DEUTERANOPIA = ((0.367322, 0.860646, -0.227968),
                 (0.280085, 0.672501, 0.047413),
                 (-0.011820, 0.042940, 0.968881))

VISIONS = {"normal vision": _IDENTITY, "protanopia": _PROTANOPIA, "deuteranopia": _DEUTERANOPIA}

_WHITE = (0.95047, 1.0, 1.08883)


def linear(rgb):
    """sRGB bytes to linear RGB in 0..1."""
    out = []
    for value in rgb[:3]:
        c = value / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return tuple(out)


def encode(lin):
    """Linear RGB in 0..1 back to sRGB bytes."""
    out = []
    for c in lin:
        c = min(1.0, max(0.0, c))
        out.append(int(round(255 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055))))
    return tuple(out)


def simulate(rgb, vision):
    """The linear RGB that a viewer with `vision` (a key of VISIONS) sees for sRGB `rgb`."""
    m = VISIONS[vision]
    lin = linear(rgb)
    return tuple(min(1.0, max(0.0, sum(m[i][j] * lin[j] for j in range(3)))) for i in range(3))


def lab(lin):
    """CIELAB (D65) of a linear RGB colour."""
    r, g, b = lin
    xyz = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b,
           0.2126729 * r + 0.7151522 * g + 0.0721750 * b,
           0.0193339 * r + 0.1191920 * g + 0.9503041 * b)

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = (f(v / w) for v, w in zip(xyz, _WHITE))
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e2000(lab1, lab2):
    """CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation, kL = kC = kH = 1)."""
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c_mean = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    g = 0.5 * (1 - math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25 ** 7)))
    a1, a2 = (1 + g) * a1, (1 + g) * a2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    h1 = math.degrees(math.atan2(b1, a1)) % 360 if c1 else 0.0
    h2 = math.degrees(math.atan2(b2, a2)) % 360 if c2 else 0.0

    dl, dc = l2 - l1, c2 - c1
    dh = 0.0
    if c1 * c2:
        dh = h2 - h1
        if dh > 180:
            dh -= 360
        elif dh < -180:
            dh += 360
    dh_big = 2 * math.sqrt(c1 * c2) * math.sin(math.radians(dh / 2))

    l_mean, c_mean = (l1 + l2) / 2, (c1 + c2) / 2
    if not c1 * c2:
        h_mean = h1 + h2
    elif abs(h1 - h2) <= 180:
        h_mean = (h1 + h2) / 2
    elif h1 + h2 < 360:
        h_mean = (h1 + h2 + 360) / 2
    else:
        h_mean = (h1 + h2 - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(h_mean - 30)) + 0.24 * math.cos(math.radians(2 * h_mean))
         + 0.32 * math.cos(math.radians(3 * h_mean + 6)) - 0.20 * math.cos(math.radians(4 * h_mean - 63)))
    rotation = 30 * math.exp(-(((h_mean - 275) / 25) ** 2))
    rc = 2 * math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (l_mean - 50) ** 2 / math.sqrt(20 + (l_mean - 50) ** 2)
    sc = 1 + 0.045 * c_mean
    sh = 1 + 0.015 * c_mean * t
    rt = -math.sin(math.radians(2 * rotation)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dh_big / sh) ** 2 + rt * (dc / sc) * (dh_big / sh))


@functools.lru_cache(maxsize=None)
def seen_difference(rgb1, rgb2, vision):
    """CIEDE2000 between two sRGB colours as a viewer with `vision` sees them."""
    return delta_e2000(lab(simulate(rgb1, vision)), lab(simulate(rgb2, vision)))


def simulate_image(img, vision):
    """An RGBA picture as a viewer with `vision` sees it (alpha kept)."""
    out = img.convert("RGBA")
    px = out.load()
    seen = {}
    for y in range(out.height):
        for x in range(out.width):
            r, g, b, a = px[x, y]
            if (r, g, b) not in seen:
                seen[(r, g, b)] = encode(simulate((r, g, b), vision))
            px[x, y] = seen[(r, g, b)] + (a,)
    return out
