"""The game's one palette (Sweetie 16) and the colour roles the art direction gives them."""

def _rgb(hex_code):
    return tuple(int(hex_code[i:i + 2], 16) for i in (1, 3, 5))

INK = _rgb("#1a1c2c")        # outlines, darkest shade
PLUM = _rgb("#5d275d")       # hazard shade
RED = _rgb("#b13e53")        # hazard body
ORANGE = _rgb("#ef7d57")     # hazard light
YELLOW = _rgb("#ffcd75")     # glow, gold, fire core
LIME = _rgb("#a7f070")       # item glow, grass top
GREEN = _rgb("#38b764")      # grass, hills
TEAL = _rgb("#257179")       # far hills, ground shade
NAVY = _rgb("#29366f")       # deep shade, night
BLUE = _rgb("#3b5dc9")       # player accents, plates
SKY = _rgb("#41a6f6")        # sky, plates
CYAN = _rgb("#73eff7")       # highlights, jet flame
WHITE = _rgb("#f4f4f4")      # the player only (and text)
SILVER = _rgb("#94b0c2")     # light shade of white things
SLATE = _rgb("#566c86")      # stone, mid shade
GUNMETAL = _rgb("#333c57")   # dark stone

ALL = [INK, PLUM, RED, ORANGE, YELLOW, LIME, GREEN, TEAL,
       NAVY, BLUE, SKY, CYAN, WHITE, SILVER, SLATE, GUNMETAL]

# The play layer's sky colour is fixed by the game at this value; backgrounds are drawn to sit on it.
PLAY_SKY = (118, 181, 252)

# Colours only hazards may use.
HAZARD = {PLUM, RED, ORANGE}


def rgba(colour, alpha=255):
    return (colour[0], colour[1], colour[2], alpha)
