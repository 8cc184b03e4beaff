"""The bars in front of the three cells: one structure per cell, each bar a piece, the rails in four."""
from breakables import Part, structure

BAR = [0.22, 0.24, 0.28]
CELLS = [("Bars1", -16.6, -6.1), ("Bars2", -4.7, 5.1), ("Bars3", 6.5, 16.3)]


def cell(name, first, last):
    count = round((last - first) / 0.7) + 1
    middle = (first + last) / 2
    parts = [Part(f"Bar{k + 1}", [0, 0, round(first + 0.7 * k - middle, 3)], [0.14, 5.5, 0.14], BAR,
                  mesh="cylinder") for k in range(count)]
    width = last - first + 0.6
    parts.append(Part("RailTop", [0, 2.6, 0], [0.22, 0.22, width], BAR, (1, 1, 4)))
    parts.append(Part("RailMid", [0, 0.05, 0], [0.16, 0.16, width], BAR, (1, 1, 4)))
    return structure(name, [13, 2.75, middle], parts, cue=2, burst=2.5, lift=2.0, density=1.5)


def build():
    return [cell(*c) for c in CELLS]
