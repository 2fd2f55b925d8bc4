#!/usr/bin/python3
"""Regenerates every picture, sheet, font, sound and particle file of the game under assets/, and
the desktop program's icons under assets/desktop/.

    tools/art/build_assets.py            write into assets/
    tools/art/build_assets.py --out DIR  write into DIR instead
    tools/art/build_assets.py --check    build into a temporary folder and compare with assets/
                                         (exit status 1 when any generated file differs)
    tools/art/build_assets.py --no-sound skip the sound files (quick runs while drawing)

Before writing anything it runs the colour check of check_hazards.py on the pictures as drawn and
stops (exit status 1) if a deadly picture's colours come too close to a harmless one's.

The output depends only on this folder's code and Debian's fonts, sox and lame: fixed seeds, no
time stamps, fixed compression settings. Running it twice writes the same bytes.
"""

import argparse
import filecmp
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bmfonts  # noqa: E402
import canvas as cv  # noqa: E402
import check_hazards  # noqa: E402
import figures  # noqa: E402
import icons  # noqa: E402
import particles  # noqa: E402
import player  # noqa: E402
import scenery  # noqa: E402
import sheets  # noqa: E402
import sounds  # noqa: E402
import ui  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_OUT = os.path.join(REPO, "assets")

FONT_COPIES = [
    # (asset path, Debian source, licence source, description)
    ("fonts/Tamsel_Basic.ttf", "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf",
     "/usr/share/doc/fonts-mplus/copyright",
     "M PLUS 1 Bold (Mplus1-Bold.otf, OpenType with CFF outlines) from Debian's fonts-mplus"),
    ("fonts/PixelMplus10-Regular.ttf", "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf",
     "/usr/share/doc/fonts-dotgothic16/copyright",
     "DotGothic16 Regular (DotGothic16-Regular.ttf) from Debian's fonts-dotgothic16"),
]


def play_sheet():
    """Everything a run draws but the help pictures: the play field (the enemy batch node draws
    from this texture), the head-up display, the pause and loading overlays and the stage
    backgrounds."""
    frames = player.frames()
    frames.update(figures.frames())
    frames.update(ui.hud_frames())
    frames.update(scenery.stage_background_frames())
    return frames


def select_sheet():
    """The stage select alone: a run never draws it, so a run started on the command line leaves
    this texture's pixels unread."""
    frames = ui.select_frames()
    frames["main_select_back.png"] = scenery.select_back()
    return frames


def title_sheet():
    back, near, scene = scenery.title_backs()
    frames = {
        "title_back_1.png": back,
        "title_back_2.png": near,
        "title_back_3.png": scene,
        "title_title.png": scenery.title_logo(),
    }
    frames.update(ui.title_small_frames())
    return frames


def ending_sheet():
    clear_sky, hills, front, night, dark = scenery.ending_backs()
    frames = {
        "ending_back_1_1.png": clear_sky,
        "ending_back_1_2.png": hills,
        "ending_back_1_3.png": front,
        "ending_back_2_1.png": night,
        "ending_back_2_2.png": dark,
    }
    frames.update(ui.ending_small_frames())
    return frames


# (sheet name, texture file name, function returning frame name -> art-resolution image)
SHEETS = [
    ("main_gameimage_1", "main_gameimage_1.pvr.ccz", play_sheet),
    ("main_gameimage_2", "main_gameimage_2.png", select_sheet),
    ("help_gameimage", "help_gameimage.png", ui.help_frames),
    ("title_gameimage", "title_gameimage.png", title_sheet),
    ("ending_gameimage", "ending_gameimage.png", ending_sheet),
]


class HazardColourError(Exception):
    """Deadly pictures whose colours come too close to harmless ones; nothing is written."""

    def __init__(self, problems):
        super().__init__("\n".join(problems))
        self.problems = problems


def _write(out, relative, data):
    path = os.path.join(out, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(path, "wb") as f:
        f.write(data)
    return relative


def build_sheets(out):
    written = []
    seen = {}
    for name, texture_name, make in SHEETS:
        frames = {frame: cv.upscale(img) for frame, img in make().items()}
        for frame in frames:
            if frame in seen:
                raise ValueError("frame %s is in both %s and %s" % (frame, seen[frame], name))
            seen[frame] = name
        texture, rects = sheets.pack(frames, exact_edges=True)
        written.append(_write(out, "images/" + texture_name, sheets.texture_bytes(texture, texture_name)))
        written.append(_write(out, "images/%s.plist" % name,
                              sheets.plist_text(rects, texture_name, texture.size)))
    return written


TILESET_TSX = """<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="stage_tiles" tilewidth="32" tileheight="32" spacing="{spacing}" margin="{margin}" tilecount="{count}" columns="{columns}">
 <image source="../images/stage/stage_tiles.png" width="{width}" height="{height}"/>
{tiles}</tileset>
"""


def build_tiles(out):
    img = scenery.extruded_tileset(cv.upscale(scenery.tileset()), scenery.TILE * cv.SCALE, scenery.TILE_COLUMNS)
    tiles = "".join(' <tile id="%d" type="%s"/>\n' % (i, name)
                    for i, name in enumerate(scenery.TILE_NAMES) if name != "empty")
    tsx = TILESET_TSX.format(count=len(scenery.TILE_NAMES), columns=scenery.TILE_COLUMNS,
                             margin=scenery.TILE_EXTRUDE, spacing=2 * scenery.TILE_EXTRUDE,
                             width=img.width, height=img.height, tiles=tiles)
    return [_write(out, "images/stage/stage_tiles.png", sheets.texture_bytes(img, ".png")),
            _write(out, "data/stage_tiles.tsx", tsx)]


def build_fonts(out):
    written = []
    for name, (fnt, page) in sorted(bmfonts.fonts().items()):
        written.append(_write(out, "fonts/%s.fnt" % name, fnt))
        written.append(_write(out, "fonts/%s.png" % name, sheets.texture_bytes(page, ".png")))
    for target, source, licence, description in FONT_COPIES:
        with open(source, "rb") as f:
            written.append(_write(out, target, f.read()))
        with open(licence, "r", encoding="utf-8") as f:
            text = f.read()
        header = ("%s is an unmodified copy of %s, renamed.\n"
                  "It is distributed under the SIL Open Font License 1.1; the package's copyright\n"
                  "file follows.\n\n" % (target, description))
        written.append(_write(out, "LICENSES/%s.txt" % os.path.basename(target), header + text))
    return written


def build_particles(out):
    return [_write(out, "particle/" + name, data) for name, data in sorted(particles.files().items())]


def build_sounds(out):
    with tempfile.TemporaryDirectory(prefix="vornack-sound-") as tmp:
        return ["sounds/" + name for name in sounds.build(os.path.join(out, "sounds"), tmp)]


def build_icons(out):
    """The desktop program's icons (installed under share/icons, not with the game's assets)."""
    return [_write(out, "desktop/icons/%dx%d/apps/%s.png" % (size, size, icons.NAME), sheets.texture_bytes(img, ".png"))
            for size, img in sorted(icons.images().items())]


def hazard_problems():
    """The colour check of the deadly pictures, on the pictures as drawn (before packing)."""
    hazards, harmless = check_hazards.split_frames(figures.enemy_frames(), scenery.stage_background_frames(),
                                                   scenery.named_tiles())
    return check_hazards.problems(hazards, harmless)


def build(out, with_sound=True):
    problems = hazard_problems()
    if problems:
        raise HazardColourError(problems)
    written = []
    written += build_sheets(out)
    written += build_tiles(out)
    written += build_fonts(out)
    written += build_particles(out)
    written += build_icons(out)
    if with_sound:
        written += build_sounds(out)
    return sorted(written)


def check(target, with_sound=True):
    """Builds into a temporary folder and reports every generated file that differs from `target`."""
    with tempfile.TemporaryDirectory(prefix="vornack-assets-") as tmp:
        written = build(tmp, with_sound)
        bad = []
        for relative in written:
            committed = os.path.join(target, relative)
            if not os.path.exists(committed):
                bad.append("missing: " + relative)
            elif not filecmp.cmp(committed, os.path.join(tmp, relative), shallow=False):
                bad.append("differs: " + relative)
        for line in bad:
            print(line)
        print("%d generated files, %d out of date" % (len(written), len(bad)))
        return not bad


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="output folder (default: assets/)")
    parser.add_argument("--check", action="store_true",
                        help="compare a fresh build with the output folder instead of writing")
    parser.add_argument("--no-sound", action="store_true", help="skip the sound files")
    args = parser.parse_args()
    if shutil.which("sox") is None or shutil.which("lame") is None:
        if not args.no_sound:
            print("build_assets: sox and lame are needed (scripts/setup.sh installs them)")
            return 2
    try:
        if args.check:
            return 0 if check(args.out, not args.no_sound) else 1
        written = build(args.out, not args.no_sound)
    except HazardColourError as e:
        for line in e.problems:
            print("build_assets: " + line)
        print("build_assets: %d hazard colour clashes, nothing written" % len(e.problems))
        return 1
    print("wrote %d files under %s" % (len(written), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
