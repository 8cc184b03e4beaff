#!/usr/bin/env python3
"""Draws the interface's pictures into data/pictures/ as PNG files: white shapes on a clear ground, which
an Image tints with its colour.

  tools/pictures.py           write every picture
  tools/pictures.py --check   exit 1 and name the pictures whose checked-in file shows something else

The check compares pixels, not bytes, so that another zlib's compression does not count as a change.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "data" / "pictures"
SAMPLES = 4  # per pixel side: the edge's coverage is the share of samples inside


def star(size, points=5, inner=0.45):
    """A star with its top point up, filling the square but for a small margin."""
    outer = size * 0.49
    # Raised a little, so that the star's weight sits at the square's middle.
    cx, cy = size / 2, size * 0.53
    corners = []
    for k in range(points * 2):
        angle = math.pi * k / points - math.pi / 2
        r = outer if k % 2 == 0 else outer * inner
        corners.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return corners


def inside(polygon, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def coverage(polygon, size):
    """One alpha byte a pixel, row by row."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            n = sum(inside(polygon, px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES)
                    for i in range(SAMPLES) for j in range(SAMPLES))
            row.append(round(255 * n / SAMPLES**2))
        rows.append(bytes(row))
    return rows


def raw_rgba(alpha_rows):
    """The PNG's scanlines before compression: filter byte 0, then white pixels with that alpha."""
    return b"".join(b"\0" + b"".join(b"\xff\xff\xff" + bytes([a]) for a in row) for row in alpha_rows)


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def scanlines(data):
    """The decompressed image data of a PNG written by png()."""
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    return zlib.decompress(idat)


PICTURES = {
    "star": lambda: (160, raw_rgba(coverage(star(160), 160))),
}


def main(argv):
    check = "--check" in argv
    stale = []
    for name, draw in PICTURES.items():
        size, raw = draw()
        target = OUTPUT / f"{name}.png"
        if target.is_file() and scanlines(target.read_bytes()) == raw:
            continue
        if check:
            stale.append(target.relative_to(ROOT))
        else:
            OUTPUT.mkdir(parents=True, exist_ok=True)
            target.write_bytes(png(size, raw))
            print(f"wrote {target.relative_to(ROOT)}")
    if stale:
        print("out of date (run tools/pictures.py): " + ", ".join(map(str, stale)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
