"""Sprite sheets: a max-rects packer, the property-list description and the texture files.

Descriptions use the common texture-packer "format 2" layout: a frames dictionary whose entries
carry frame, offset, rotated, sourceColorRect and sourceSize, and a metadata dictionary. Frames are
never trimmed or rotated, so offset is {0,0} and sourceColorRect covers the whole frame.
"""

import io
import struct
import zlib
from xml.sax.saxutils import escape

from PIL import Image

import pngio

PADDING = 2       # transparent texture pixels between frames, so filtering never bleeds
MAX_SIDE = 2048


class _Rect:
    __slots__ = ("x", "y", "w", "h")

    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h

    def contains(self, other):
        return (other.x >= self.x and other.y >= self.y and
                other.x + other.w <= self.x + self.w and other.y + other.h <= self.y + self.h)


def _split(free, used):
    """The parts of `free` not covered by `used` (max-rects keeps overlapping maximal rects)."""
    if (used.x >= free.x + free.w or used.x + used.w <= free.x or
            used.y >= free.y + free.h or used.y + used.h <= free.y):
        return [free]
    parts = []
    if used.x > free.x:
        parts.append(_Rect(free.x, free.y, used.x - free.x, free.h))
    if used.x + used.w < free.x + free.w:
        right = used.x + used.w
        parts.append(_Rect(right, free.y, free.x + free.w - right, free.h))
    if used.y > free.y:
        parts.append(_Rect(free.x, free.y, free.w, used.y - free.y))
    if used.y + used.h < free.y + free.h:
        bottom = used.y + used.h
        parts.append(_Rect(free.x, bottom, free.w, free.y + free.h - bottom))
    return parts


def _pack_into(sizes, width, height):
    """Positions for `sizes` (name -> (w, h)) in a width x height area, or None if they do not fit.

    Max-rects with the best-short-side-fit rule; the order of placement and every tie-break are
    fixed so the layout is the same on every run.
    """
    free = [_Rect(0, 0, width, height)]
    placed = {}
    order = sorted(sizes, key=lambda n: (-max(sizes[n]), -min(sizes[n]), n))
    for name in order:
        w, h = sizes[name]
        w += PADDING
        h += PADDING
        best = None
        for f in free:
            if w <= f.w and h <= f.h:
                short = min(f.w - w, f.h - h)
                long_ = max(f.w - w, f.h - h)
                key = (short, long_, f.y, f.x)
                if best is None or key < best[0]:
                    best = (key, f.x, f.y)
        if best is None:
            return None
        _, x, y = best
        used = _Rect(x, y, w, h)
        placed[name] = (x, y)
        new_free = []
        for f in free:
            new_free.extend(_split(f, used))
        # Drop rects contained in others; keep the first of identical ones.
        pruned = []
        for i, a in enumerate(new_free):
            if a.w <= 0 or a.h <= 0:
                continue
            dominated = False
            for j, b in enumerate(new_free):
                if i != j and b.contains(a) and (not a.contains(b) or j < i):
                    dominated = True
                    break
            if not dominated:
                pruned.append(a)
        free = pruned
    return placed


SIDE_STEP = 64      # texture sides are multiples of this; tight sheets decode and upload faster


def _candidate_sizes(min_area):
    sides = range(SIDE_STEP, MAX_SIDE + 1, SIDE_STEP)
    sizes = [(w, h) for w in sides for h in sides if w * h >= min_area]
    return sorted(sizes, key=lambda s: (s[0] * s[1], abs(s[0] - s[1]), -s[0]))


def _single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def _edges_survive_texture_coordinates(placed, sizes, width, height):
    """True when every frame edge, turned into a single-precision texture coordinate (edge / side)
    and back (coordinate * side), is the same pixel edge again: the renderer then samples each
    frame from exactly its own rectangle, wherever the packer put it."""
    for name, (x, y) in placed.items():
        w, h = sizes[name]
        for edge, side in ((x, width), (x + w, width), (y, height), (y + h, height)):
            if _single(_single(_single(edge) / side) * side) != edge:
                return False
    return True


def pack(frames, exact_edges=False):
    """Packs frames (name -> RGBA image) into the smallest texture (sides multiples of SIDE_STEP) that holds them.

    With `exact_edges`, only layouts whose frame edges come back exactly from texture coordinates
    are taken (see _edges_survive_texture_coordinates), so a frame draws the same pixels in any
    sheet it is moved to.

    Returns (texture image, name -> (x, y, w, h)). Raises ValueError when nothing up to
    MAX_SIDE x MAX_SIDE fits: the caller must split its sheet.
    """
    sizes = {name: img.size for name, img in frames.items()}
    # No texture smaller than the frames' own area can hold them: skip those sizes outright.
    min_area = sum(w * h for w, h in sizes.values())
    for width, height in _candidate_sizes(min_area):
        # Padding sits right and below each frame; the last column and row need none.
        placed = _pack_into(sizes, width + PADDING, height + PADDING)
        if placed is None or (exact_edges and not _edges_survive_texture_coordinates(placed, sizes, width, height)):
            continue
        texture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
        rects = {}
        for name, (x, y) in placed.items():
            img = frames[name]
            texture.paste(img, (x, y))
            rects[name] = (x, y, img.width, img.height)
        return texture, rects
    raise ValueError("frames do not fit in %dx%d" % (MAX_SIDE, MAX_SIDE))


def plist_text(rects, texture_name, texture_size):
    """The format-2 property list describing `rects` on the texture `texture_name`."""
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '    <dict>',
        '        <key>frames</key>',
        '        <dict>',
    ]
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += [
            '            <key>%s</key>' % escape(name),
            '            <dict>',
            '                <key>frame</key>',
            '                <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
            '                <key>offset</key>',
            '                <string>{0,0}</string>',
            '                <key>rotated</key>',
            '                <false/>',
            '                <key>sourceColorRect</key>',
            '                <string>{{0,0},{%d,%d}}</string>' % (w, h),
            '                <key>sourceSize</key>',
            '                <string>{%d,%d}</string>' % (w, h),
            '            </dict>',
        ]
    out += [
        '        </dict>',
        '        <key>metadata</key>',
        '        <dict>',
        '            <key>format</key>',
        '            <integer>2</integer>',
        '            <key>realTextureFileName</key>',
        '            <string>%s</string>' % escape(texture_name),
        '            <key>size</key>',
        '            <string>{%d,%d}</string>' % texture_size,
        '            <key>textureFileName</key>',
        '            <string>%s</string>' % escape(texture_name),
        '        </dict>',
        '    </dict>',
        '</plist>',
        '',
    ]
    return "\n".join(out)


PVR3_VERSION = 0x03525650
CCZ_MAGIC = b"CCZ!"


def pvr_bytes(img):
    """A PVR version 3 texture: 52-byte header, then RGBA8888 pixels, top row first."""
    img = img.convert("RGBA")
    w, h = img.size
    header = struct.pack(
        "<II4s4BIIIIIIIII",
        PVR3_VERSION,
        0,                    # flags: straight (not premultiplied) alpha
        b"rgba", 8, 8, 8, 8,  # pixel format in the channel-name / bit-count form
        0,                    # colour space: linear RGB
        0,                    # channel type: unsigned byte, normalised
        h, w,
        1, 1, 1, 1,           # depth, surfaces, faces, mip-map levels
        0)                    # metadata size
    assert len(header) == 52
    return header + img.tobytes()


def ccz_bytes(payload):
    """The CCZ wrapper: 16-byte big-endian header, then a zlib stream of `payload`."""
    header = CCZ_MAGIC + struct.pack(">HHII", 0, 2, 0, len(payload))
    return header + zlib.compress(payload, pngio.ZLIB_LEVEL)


def texture_bytes(img, file_name):
    if file_name.endswith(".pvr.ccz"):
        return ccz_bytes(pvr_bytes(img))
    if file_name.endswith(".png"):
        return pngio.png_bytes(img)
    raise ValueError("unknown texture kind: " + file_name)


def read_texture(data, file_name):
    """Decodes a texture written by `texture_bytes` back into an RGBA image (for checks)."""
    if file_name.endswith(".pvr.ccz"):
        if data[:4] != CCZ_MAGIC:
            raise ValueError("not a CCZ file")
        kind, version, _, length = struct.unpack(">HHII", data[4:16])
        if kind != 0 or version != 2:
            raise ValueError("unsupported CCZ header")
        payload = zlib.decompress(data[16:])
        if len(payload) != length:
            raise ValueError("CCZ length mismatch")
        fields = struct.unpack("<II4s4BIIIIIIIII", payload[:52])
        if fields[0] != PVR3_VERSION or fields[2] != b"rgba" or fields[3:7] != (8, 8, 8, 8):
            raise ValueError("not an RGBA8888 PVR v3 texture")
        h, w = fields[9], fields[10]
        if len(payload) != 52 + w * h * 4:
            raise ValueError("PVR pixel data has the wrong size")
        return Image.frombytes("RGBA", (w, h), payload[52:])
    return Image.open(io.BytesIO(data)).convert("RGBA")
