#!/usr/bin/env python3
"""Prints the advance widths of the interface font, in em, as the C++ table of src/host/ui/text_metrics.cpp.

The desktop draws text in DejaVu Sans Bold; the host measures text with these widths (no kerning, as the
desktop draws it), so that the headless runner knows whether a label fits its box.

  tools/font_advances.py [FONT.ttf]
"""
import struct
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
EXTRA = [0x2026, 0x00D7, 0x00B0, 0x2013, 0x2014, 0x2019, 0x201C, 0x201D]  # … × ° – — ’ “ ”


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        out[tag.decode()] = data[offset:offset + length]
    return out


def cmap4(cmap):
    count = struct.unpack(">H", cmap[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if platform == 3 and encoding == 1 and struct.unpack(">H", cmap[offset:offset + 2])[0] == 4:
            return cmap[offset:]
    sys.exit("no Unicode BMP character map")


def glyph(sub, code):
    segs = struct.unpack(">H", sub[6:8])[0] // 2
    ends = struct.unpack(f">{segs}H", sub[14:14 + 2 * segs])
    at = 16 + 2 * segs
    starts = struct.unpack(f">{segs}H", sub[at:at + 2 * segs])
    deltas = struct.unpack(f">{segs}h", sub[at + 2 * segs:at + 4 * segs])
    ranges_at = at + 4 * segs
    ranges = struct.unpack(f">{segs}H", sub[ranges_at:ranges_at + 2 * segs])
    for k in range(segs):
        if starts[k] <= code <= ends[k]:
            if ranges[k] == 0:
                return (code + deltas[k]) & 0xFFFF
            where = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
            g = struct.unpack(">H", sub[where:where + 2])[0]
            return (g + deltas[k]) & 0xFFFF if g else 0
    return 0


def main():
    data = open(sys.argv[1] if len(sys.argv) > 1 else FONT, "rb").read()
    t = tables(data)
    units = struct.unpack(">H", t["head"][18:20])[0]
    metrics = struct.unpack(">H", t["hhea"][34:36])[0]
    sub = cmap4(t["cmap"])

    def advance(code):
        g = min(glyph(sub, code), metrics - 1)
        return struct.unpack(">H", t["hmtx"][4 * g:4 * g + 2])[0] / units

    ascii_row = ", ".join(f"{advance(c):.4f}f" for c in range(32, 127))
    print(f"constexpr float kAscii[95] = {{{ascii_row}}};")
    extra = ", ".join(f"{{0x{c:04X}, {advance(c):.4f}f}}" for c in EXTRA)
    print(f"constexpr std::pair<char32_t, float> kOthers[] = {{{extra}}};")


main()
