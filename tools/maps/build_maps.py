#!/usr/bin/python3
"""Writes the stage maps "map1_1.tmx" to "map3_10.tmx" into assets/data (next to the tileset).

  build_maps.py              rewrite the maps
  build_maps.py --check      list every committed map that differs from a fresh build (exit 1)
  build_maps.py --out DIR    write into another folder
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from stages import STAGES  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_OUT = os.path.join(ROOT, "assets", "data")


def build():
    """{file name: TMX text} for every section of every stage."""
    files = {}
    for stage, make in sorted(STAGES.items()):
        for number, section in enumerate(make(), start=1):
            files["map%d_%d.tmx" % (stage, number)] = section.to_tmx()
    return files


def read(path):
    """The file's text, or None when it cannot be read."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = build()
    if args.check:
        stale = []
        for name, text in sorted(files.items()):
            if read(os.path.join(args.out, name)) != text:
                stale.append(name)
        for name in stale:
            print("%s: differs from a fresh build (run tools/maps/build_maps.py)" % name)
        return 1 if stale else 0
    os.makedirs(args.out, exist_ok=True)
    written = 0
    for name, text in sorted(files.items()):
        path = os.path.join(args.out, name)
        if read(path) == text:
            continue  # untouched files keep their time stamps (and a running game keeps reading them)
        with open(path + ".new", "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(path + ".new", path)
        written += 1
    print("wrote %d of %d maps into %s" % (written, len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
