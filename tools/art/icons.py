"""The desktop program's icon: the runner mid-jump over a tile of sky and grass, in the game's art.

Drawn once at 64 art pixels; the sizes that are whole multiples of it are scaled up pixel for
pixel, the smaller ones are averaged down (a pixel grid cannot survive 64 -> 24).
"""

from PIL import Image

import canvas as cv
import player
from palette import GREEN, INK, LIME, SKY, TEAL, WHITE, YELLOW

ART = 64
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
NAME = "com.vornack.game"


def art():
    img = cv.new(ART, ART)
    cv.rounded(img, 0, 0, ART, ART, 12, INK)
    cv.rounded(img, 2, 2, ART - 4, ART - 4, 10, SKY)
    # A cloud, the sun's glint and the ground the runner jumps from.
    cv.rounded(img, 8, 12, 16, 6, 3, WHITE)
    cv.rounded(img, 12, 9, 8, 5, 2, WHITE)
    cv.ellipse(img, 46, 8, 9, 9, YELLOW)
    cv.rect(img, 2, 46, ART - 4, 2, LIME)
    cv.rect(img, 2, 48, ART - 4, 6, GREEN)
    cv.rect(img, 2, 54, ART - 4, 4, TEAL)
    cv.rounded(img, 2, 50, ART - 4, ART - 52, 8, TEAL)
    runner = player.draw("jump_1")
    cv.paste(img, runner, (ART - runner.width) // 2 + 2, 12)
    return img


def images():
    """Icon size in pixels -> RGBA image."""
    base = art()
    out = {}
    for size in SIZES:
        if size % ART == 0:
            out[size] = base.resize((size, size), Image.NEAREST)
        else:
            out[size] = base.resize((size, size), Image.LANCZOS)
    return out
