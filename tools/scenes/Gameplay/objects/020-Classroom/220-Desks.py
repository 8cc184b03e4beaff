"""Nine pupils' desks in three rows: a top on two side panels."""
from breakables import Part, structure

ROWS = [1, 5.5, 10]
COLUMNS = [-8, 0, 8]


def desk(name, x, z, cue):
    parts = [Part("Top", [0, 1.45, 0], [1.4, 0.12, 2.4], [0.7, 0.5, 0.3], (3, 1, 4)),
             Part("Side1", [0, 0.7, -1.05], [1.3, 1.4, 0.1], [0.3, 0.32, 0.36], (2, 2, 1)),
             Part("Side2", [0, 0.7, 1.05], [1.3, 1.4, 0.1], [0.3, 0.32, 0.36], (2, 2, 1))]
    return structure(name, [x, 0, z], parts, health=60, cue=cue, burst=2.5, margin=0.1)


def build():
    return [desk(f"Desk{3 * r + c + 1}", x, z, 1 + (r + c) % 2)
            for r, x in enumerate(ROWS) for c, z in enumerate(COLUMNS)]
