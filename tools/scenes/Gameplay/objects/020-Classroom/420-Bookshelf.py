"""The bookshelf by the side wall; the books on top are loose props."""
from breakables import Part, structure


def build():
    parts = [Part("Case", [0, 0, 0], [7, 5, 1.2], [0.45, 0.3, 0.18], (6, 4, 1))]
    return structure("Bookshelf", [9, 2.5, -16.6], parts, health=100, cue=1, burst=2.5, margin=[0.1, -0.05, 0.1])
