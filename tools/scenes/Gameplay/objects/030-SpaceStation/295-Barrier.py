"""A bulkhead barrier of armoured panels across the deck."""
from breakables import Part, structure


def build():
    parts = [Part(f"Panel{k + 1}", [0, 0, 1.25 * k - 2.5], [0.4, 2.6, 1.2], [0.3, 0.33, 0.4], (1, 3, 2), cut="slabs")
             for k in range(5)]
    parts.append(Part("Rail", [0, 1.4, 0], [0.5, 0.2, 6.2], [1.2, 0.6, 0.2], (1, 1, 4)))
    return structure("Barrier", [11, 1.3, 10], parts, health=100, cue=1, burst=2.5)
