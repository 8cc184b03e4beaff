#!/usr/bin/env python3
"""Writes the web page around the web build into its site folder: the page's files, the home-screen icons
(drawn here: a tower of blocks breaking apart under a burst), and the service worker, stamped with a
version taken from the built files so that a new build replaces the offline copy.

Usage: web_page.py PAGE_FOLDER SITE_FOLDER
"""
import hashlib
import json
import math
import shutil
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (29, 39, 51)
BLOCK = (222, 205, 170)
BLOCK_SHADE = (176, 156, 120)
BURST = (240, 180, 60)


def png(width, height, rows):
    """A truecolour PNG from rows of (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon(size, margin):
    """The icon at `size` pixels; `margin` is the fraction left empty at each side (maskable icons)."""
    # Blocks in a unit square: (centre x, centre y, half width, half height, turn in radians).
    blocks = [(0.40, 0.80, 0.11, 0.09, 0.0), (0.62, 0.80, 0.11, 0.09, 0.0), (0.50, 0.61, 0.11, 0.09, 0.08),
              (0.66, 0.42, 0.09, 0.07, 0.5), (0.34, 0.38, 0.07, 0.06, -0.6), (0.78, 0.24, 0.05, 0.04, 0.9),
              (0.22, 0.22, 0.04, 0.035, -0.3)]
    inner = 1 - 2 * margin
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u = ((x + 0.5) / size - margin) / inner
            v = ((y + 0.5) / size - margin) / inner
            colour = BACKGROUND
            # The burst behind the tower: a soft star.
            dx, dy = u - 0.5, v - 0.45
            r = math.hypot(dx, dy)
            star = 0.28 + 0.07 * math.cos(8 * math.atan2(dy, dx))
            if r < star:
                t = max(0.0, min(1.0, (star - r) / 0.08))
                colour = tuple(int(b + (c - b) * t) for b, c in zip(BACKGROUND, BURST))
            for cx, cy, hw, hh, turn in blocks:
                px, py = u - cx, v - cy
                qx = px * math.cos(turn) + py * math.sin(turn)
                qy = -px * math.sin(turn) + py * math.cos(turn)
                if abs(qx) <= hw and abs(qy) <= hh:
                    colour = BLOCK_SHADE if qy > hh * 0.45 else BLOCK
            row.append(colour)
        rows.append(row)
    return png(size, size, rows)


def main():
    page, site = Path(sys.argv[1]), Path(sys.argv[2])
    site.mkdir(parents=True, exist_ok=True)
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copyfile(page / name, site / name)
    icons = {"icon-192.png": (192, 0.0), "icon-512.png": (512, 0.0), "icon-maskable-512.png": (512, 0.12)}
    for name, (size, margin) in icons.items():
        target = site / name
        data = icon(size, margin)
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
    files = ["./", "index.html", "manifest.webmanifest", "sandbox.js", "sandbox.wasm", "sandbox.data", *icons]
    digest = hashlib.sha256()
    for name in files[1:]:
        digest.update((site / name).read_bytes())
    worker = (page / "sw.js").read_text()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (site / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
