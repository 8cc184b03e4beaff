"""A row of lockers by the crates: five doors side by side, each breaking into four panels."""
from breakables import Part, structure

COLORS = [[0.36, 0.46, 0.4], [0.34, 0.44, 0.38]]


def build():
    parts = [Part(f"Locker{k + 1}", [0, 0, round(1.0 * k - 2, 3)], [1.2, 3, 0.96], COLORS[k % 2], (1, 4, 1))
             for k in range(5)]
    return structure("Lockers", [6, 1.5, 12.6], parts, health=100, cue=1, burst=2.5)
