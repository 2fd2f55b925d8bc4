"""One map section: a ground profile, raised blocks, hazards and objects, written as TMX.

Everything here is in tiles, x from the section's left edge and y (rows) from its bottom edge,
y growing upward. The TMX writer turns that into Tiled's pixels (32 per tile, y from the top).
One tile is 16 design points; the game reads the objects in points.
"""

from xml.sax.saxutils import quoteattr

TILE_PX = 32          # tile size in map pixels
POINTS_PER_TILE = 16  # the same tile in design points (content scale factor 2)
HEIGHT = 30           # rows of every section: 24 visible, 5 below the view, 1 above
GROUND = 9            # the row the ordinary ground's top lies on
TILESET = "stage_tiles.tsx"

# Tile ids of the tileset (the gid written to the layers is id + 1).
T_TOP_LEFT, T_TOP, T_TOP_RIGHT, T_FILL, T_PEBBLES, T_LEFT, T_RIGHT = 0, 1, 2, 3, 4, 5, 6
T_BLOCK, T_BLOCK_TOP, T_STONE_TOP, T_STONE = 8, 9, 10, 11
T_PLAT_LEFT, T_PLAT, T_PLAT_RIGHT = 12, 13, 14
T_SPIKES_UP, T_SPIKES_DOWN, T_LAVA_TOP, T_LAVA, T_FIRE_BRICK = 16, 17, 18, 19, 20
T_STRIPES = 23
T_GRASS, T_FLOWER, T_ROCK, T_ARROW, T_KICK_POST, T_JET_POST, T_GOAL_POST = 24, 25, 26, 27, 28, 29, 30

LAVA_TOP_ROW = 5      # lava fills pits up to the bottom row of the view
CHUNK = 4             # widest ground rectangle, tiles


class Section:
    def __init__(self, width):
        self.width = width
        self.ground = [GROUND] * width   # top row of the solid ground in each column; 0 = pit
        self.lava = [False] * width      # pit columns with a lava pool (deadly) at the bottom
        self.platforms = []              # (x, y, w): one-row floating ground, tiles
        self.spikes = []                 # (x, y, w, down): a row of spikes standing on row y
        self.enemies = []                # dicts of map-object attributes and properties
        self.triggers = []               # (type, x, y, w, h), tiles
        self.backgrounds = []            # (frame, type, x, y, w, h, flipX), points
        self.deco = {}                   # (x, row) -> tile id, purely visual

    # --- shaping the course -------------------------------------------------------------
    def pit(self, x, w, lava=True):
        for c in range(x, x + w):
            self.ground[c] = 0
            self.lava[c] = lava

    def raise_ground(self, x, w, rows):
        for c in range(x, x + w):
            self.ground[c] = GROUND + rows

    def platform(self, x, y, w):
        self.platforms.append((x, y, w))

    def spike_row(self, x, w, y=None, down=False):
        self.spikes.append((x, self.ground[x] if y is None else y, w, down))

    # --- objects ----------------------------------------------------------------------
    def enemy(self, frame, x, y, action=None, info="", first=0.0, wait2=0.0, end=0.0, w=1, h=1, kind=0):
        self.enemies.append(dict(frame=frame, x=x, y=y, w=w, h=h, kind=kind, action=action,
                                 info=info, first=first, wait2=wait2, end=end))

    def fireline(self, x, y, n, **script):
        """A vertical fire line n tiles tall with its lower end on row y."""
        self.enemy("main_fireline_%d_1.png" % n, x, y, w=1, h=n, kind=32, **script)

    def trigger(self, kind, x, y, w=1, h=1):
        self.triggers.append((kind, x, y, w, h))

    def line(self, kind, x):
        """A trigger line across the whole visible height, one tile wide."""
        self.trigger(kind, x, 0, 1, HEIGHT)

    def background(self, frame, kind, x_pt, y_pt, w_pt, h_pt, flip=False):
        self.backgrounds.append((frame, kind, x_pt, y_pt, w_pt, h_pt, flip))

    # --- derived geometry -------------------------------------------------------------
    def ground_rects(self):
        """Solid rectangles (x, y, w, h) in tiles: runs of equal ground, then the platforms, cut
        into pieces at most CHUNK tiles wide. The stage prunes a section's children by their left
        edge in world units plus their width in section units, which on a tall screen (stage
        scale above 1) removes a wide piece while its right part is still under the player;
        narrow pieces are only removed once they are behind the player."""
        rects, c = [], 0
        while c < self.width:
            top = self.ground[c]
            end = c
            while end < self.width and self.ground[end] == top:
                end += 1
            if top > 0:
                rects += [(x, 0, w, top) for (x, w) in chunks(c, end - c)]
            c = end
        for (x, y, w) in self.platforms:
            rects += [(cx, y, cw, 1) for (cx, cw) in chunks(x, w)]
        return rects

    def deadly_rects(self):
        """Deadly rectangles in points (x, y, w, h): lava pools and spike rows, a little inset
        so that only touching the drawn points kills."""
        P = POINTS_PER_TILE
        out, c = [], 0
        while c < self.width:
            if self.ground[c] == 0 and self.lava[c]:
                end = c
                while end < self.width and self.ground[end] == 0 and self.lava[end]:
                    end += 1
                out.append((c * P, 0, (end - c) * P, (LAVA_TOP_ROW + 1) * P - 4))
                c = end
            else:
                c += 1
        for (x, y, w, down) in self.spikes:
            if down:
                out.append((x * P + 2, y * P + 6, w * P - 4, P - 6))
            else:
                out.append((x * P + 2, y * P, w * P - 4, P - 6))
        return out

    def tiles(self):
        """The "ground" and "hazard" layers as {(x, row): tile id}."""
        ground, hazard = {}, {}
        for c in range(self.width):
            top = self.ground[c]
            if top <= 0:
                if self.lava[c]:
                    hazard[(c, LAVA_TOP_ROW)] = T_LAVA_TOP
                    for r in range(0, LAVA_TOP_ROW):
                        hazard[(c, r)] = T_LAVA
                continue
            left = self.ground[c - 1] if c > 0 else top
            right = self.ground[c + 1] if c + 1 < self.width else top
            for r in range(top):
                if r == top - 1:
                    if left < top and right < top:
                        tile = T_BLOCK_TOP
                    elif left < top:
                        tile = T_TOP_LEFT
                    elif right < top:
                        tile = T_TOP_RIGHT
                    else:
                        tile = T_TOP
                elif r >= GROUND and (left < top or right < top) and top > GROUND:
                    tile = T_BLOCK  # the raised part of a step reads as masonry
                elif left < r + 1 and right >= r + 1:
                    tile = T_LEFT
                elif right < r + 1 and left >= r + 1:
                    tile = T_RIGHT
                else:
                    tile = T_PEBBLES if (c * 7 + r * 3) % 11 == 0 else T_FILL
                ground[(c, r)] = tile
        for (x, y, w) in self.platforms:
            for c in range(x, x + w):
                ground[(c, y)] = T_PLAT_LEFT if c == x else T_PLAT_RIGHT if c == x + w - 1 else T_PLAT
        for (x, y, w, down) in self.spikes:
            for c in range(x, x + w):
                hazard[(c, y)] = T_SPIKES_DOWN if down else T_SPIKES_UP
        return ground, hazard

    # --- TMX --------------------------------------------------------------------------
    def to_tmx(self):
        H_px = HEIGHT * TILE_PX
        next_id = [1]

        def obj(name, kind, x_px, y_top_px, w_px, h_px, props=()):
            oid = next_id[0]
            next_id[0] += 1
            attrs = ' id="%d"' % oid
            if name:
                attrs += " name=%s" % quoteattr(name)
            if kind:
                attrs += " type=%s" % quoteattr(kind)
            attrs += ' x="%s" y="%s" width="%s" height="%s"' % (num(x_px), num(y_top_px), num(w_px), num(h_px))
            if not props:
                return "  <object%s/>" % attrs
            lines = ["  <object%s>" % attrs, "   <properties>"]
            for (pname, ptype, pvalue) in props:
                tattr = ' type="%s"' % ptype if ptype != "string" else ""
                lines.append('    <property name=%s%s value=%s/>' % (quoteattr(pname), tattr, quoteattr(str(pvalue))))
            lines += ["   </properties>", "  </object>"]
            return "\n".join(lines)

        def tile_rect(x, y, w, h):  # tiles, y up -> pixels, y down
            return (x * TILE_PX, H_px - (y + h) * TILE_PX, w * TILE_PX, h * TILE_PX)

        def point_rect(x, y, w, h):  # points, y up -> pixels, y down
            return (x * 2, H_px - (y + h) * 2, w * 2, h * 2)

        ground, hazard = self.tiles()
        layers = [("scenery", self.deco), ("ground", ground), ("hazard", hazard)]
        groups = []

        background = []
        for (frame, kind, x, y, w, h, flip) in self.backgrounds:
            props = [("flipX", "int", 1)] if flip else []
            background.append(obj(frame, str(kind) if kind else "", *point_rect(x, y, w, h), props=props))
        groups.append(("background", background))

        enemy = []
        for e in self.enemies:
            props = []
            if e["info"]:
                props = [("ActionEndDelayTime", "string", fmt(e["end"])),
                         ("ActionFirstDelayTime", "string", fmt(e["first"])),
                         ("ActionType", "string", str(e["action"])),
                         ("ActionWait2DelayTime", "string", fmt(e["wait2"])),
                         ("stringActionInfo", "string", e["info"])]
            enemy.append(obj(e["frame"], str(e["kind"]), *tile_rect(e["x"], e["y"], e["w"], e["h"]), props=props))
        groups.append(("enemy", enemy))

        trigger = []
        for (kind, x, y, w, h) in self.triggers:
            trigger.append(obj(kind.lower(), kind, *tile_rect(x, y, w, h)))
        groups.append(("trigger", trigger))

        groups.append(("collision", [obj("", "", *tile_rect(*r)) for r in self.ground_rects()]))
        groups.append(("ng", [obj("", "", *point_rect(*r)) for r in self.deadly_rects()]))

        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
               'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" nextobjectid="%d">'
               % (self.width, HEIGHT, TILE_PX, TILE_PX, len(layers) + len(groups) + 1, next_id[0]),
               ' <tileset firstgid="1" source="%s"/>' % TILESET]
        lid = 1
        for (name, cells) in layers:
            out.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (lid, name, self.width, HEIGHT))
            out.append('  <data encoding="csv">')
            rows = []
            for r in range(HEIGHT - 1, -1, -1):
                rows.append(",".join(str(cells[(c, r)] + 1) if (c, r) in cells else "0" for c in range(self.width)))
            out.append(",\n".join(rows))
            out.append("</data>")
            out.append(" </layer>")
            lid += 1
        for (name, objects) in groups:
            if objects:
                out.append(' <objectgroup id="%d" name="%s">' % (lid, name))
                out += objects
                out.append(" </objectgroup>")
            else:
                out.append(' <objectgroup id="%d" name="%s"/>' % (lid, name))
            lid += 1
        out.append("</map>")
        return "\n".join(out) + "\n"


def chunks(x, w):
    """(x, width) pieces of a run of w tiles from x, none wider than CHUNK."""
    return [(c, min(CHUNK, x + w - c)) for c in range(x, x + w, CHUNK)]


def num(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def fmt(v):
    return ("%g" % v)
