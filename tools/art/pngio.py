"""Byte-stable PNG and gzip output.

PIL's PNG encoder is deterministic for given pixels and settings; on top of that only the critical
chunks (IHDR, IDAT, IEND) are kept, so no text, time or physical-size chunk can slip in.
"""

import gzip
import io
import struct

ZLIB_LEVEL = 9
_CRITICAL = {b"IHDR", b"IDAT", b"IEND"}


def png_bytes(img):
    """The PNG encoding of a PIL image as 8-bit RGBA."""
    buf = io.BytesIO()
    img.convert("RGBA").save(buf, "PNG", compress_level=ZLIB_LEVEL, optimize=False)
    data = buf.getvalue()
    out = bytearray(data[:8])
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        end = pos + 12 + length
        if kind in _CRITICAL:
            out += data[pos:end]
        pos = end
    return bytes(out)


def gzip_bytes(data):
    """gzip with no file name and a zero time stamp, so the bytes are stable."""
    return gzip.compress(data, compresslevel=ZLIB_LEVEL, mtime=0)
