"""The result screen's confetti: a gravity-mode particle description and its small texture.

The texture is written beside the description and also embedded in it (base64 of the gzipped PNG),
so a loader can use either.
"""

import base64

import canvas as cv
import pngio
from palette import INK, SILVER, WHITE

TEXTURE_NAME = "ending_particle.png"


def confetti_texture():
    """A small white paper square with a light edge; particles tint it with their colour."""
    img = cv.new(6, 4)
    cv.rect(img, 0, 0, 6, 4, WHITE)
    cv.hline(img, 0, 3, 6, SILVER)
    img = cv.pad(img, 1)
    cv.outline(img, INK)
    return cv.upscale(img)


# Values in design points, seconds and degrees; colours 0 to 1. The system is placed above the top
# edge of the screen, so pieces are released there and fall through the whole screen.
SETTINGS = [
    ("configName", "string", "ending_confetti"),
    ("emitterType", "integer", 0),            # gravity mode
    ("maxParticles", "integer", 240),
    ("duration", "real", 4.0),                # a four-second burst; pieces keep falling after it
    ("particleLifespan", "real", 4.5),
    ("particleLifespanVariance", "real", 1.0),
    ("angle", "real", 270.0),                 # straight down
    ("angleVariance", "real", 25.0),
    ("speed", "real", 120.0),
    ("speedVariance", "real", 50.0),
    ("gravityx", "real", 0.0),
    ("gravityy", "real", -45.0),
    ("radialAcceleration", "real", 0.0),
    ("radialAccelVariance", "real", 0.0),
    ("tangentialAcceleration", "real", 0.0),
    ("tangentialAccelVariance", "real", 40.0),  # flutter
    ("sourcePositionx", "real", 0.0),
    ("sourcePositiony", "real", 0.0),
    ("sourcePositionVariancex", "real", 170.0),
    ("sourcePositionVariancey", "real", 10.0),
    ("startParticleSize", "real", 10.0),
    ("startParticleSizeVariance", "real", 4.0),
    ("finishParticleSize", "real", 8.0),
    ("finishParticleSizeVariance", "real", 4.0),
    ("rotationStart", "real", 0.0),
    ("rotationStartVariance", "real", 180.0),
    ("rotationEnd", "real", 360.0),
    ("rotationEndVariance", "real", 360.0),
    # Bright pieces in the game's colours: blues, greens and golds.
    ("startColorRed", "real", 0.6),
    ("startColorGreen", "real", 0.8),
    ("startColorBlue", "real", 0.6),
    ("startColorAlpha", "real", 1.0),
    ("startColorVarianceRed", "real", 0.4),
    ("startColorVarianceGreen", "real", 0.2),
    ("startColorVarianceBlue", "real", 0.4),
    ("startColorVarianceAlpha", "real", 0.0),
    ("finishColorRed", "real", 0.6),
    ("finishColorGreen", "real", 0.8),
    ("finishColorBlue", "real", 0.6),
    ("finishColorAlpha", "real", 0.4),
    ("finishColorVarianceRed", "real", 0.4),
    ("finishColorVarianceGreen", "real", 0.2),
    ("finishColorVarianceBlue", "real", 0.4),
    ("finishColorVarianceAlpha", "real", 0.2),
    ("maxRadius", "real", 0.0),
    ("maxRadiusVariance", "real", 0.0),
    ("minRadius", "real", 0.0),
    ("minRadiusVariance", "real", 0.0),
    ("rotatePerSecond", "real", 0.0),
    ("rotatePerSecondVariance", "real", 0.0),
    ("blendFuncSource", "integer", 770),        # source alpha
    ("blendFuncDestination", "integer", 771),   # one minus source alpha
]


def _value(kind, value):
    if kind == "integer":
        return "<integer>%d</integer>" % value
    if kind == "real":
        return "<real>%s</real>" % repr(float(value))
    return "<string>%s</string>" % value


def description(texture_png):
    embedded = base64.b64encode(pngio.gzip_bytes(texture_png)).decode("ascii")
    entries = SETTINGS + [("textureFileName", "string", TEXTURE_NAME),
                          ("textureImageData", "string", embedded)]
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '<dict>',
    ]
    for key, kind, value in sorted(entries):
        lines.append('    <key>%s</key>' % key)
        lines.append('    %s' % _value(kind, value))
    lines += ['</dict>', '</plist>', '']
    return "\n".join(lines)


def files():
    """File name -> bytes for the particle folder."""
    texture = pngio.png_bytes(confetti_texture())
    return {
        "ending_particle.plist": description(texture).encode("utf-8"),
        TEXTURE_NAME: texture,
    }
