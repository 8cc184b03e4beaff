"""A rack of shelves behind the cargo crates."""
from breakables import Part, structure

STEEL = [0.4, 0.42, 0.48]


def build():
    parts = [Part(f"Shelf{k + 1}", [0, 0.9 * k - 1.2, 0], [1, 0.12, 4], STEEL, (1, 1, 4)) for k in range(4)]
    parts += [Part(f"Post{k + 1}", [0, 0, z], [0.12, 3, 0.12], [0.3, 0.32, 0.36], (1, 2, 1))
              for k, z in enumerate([-1.9, 1.9])]
    return structure("CargoRack", [16.8, 1.5, -11.2], parts, health=100, cue=2, burst=2.5)
