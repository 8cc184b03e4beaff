"""The guard's desk with its monitor, which breaks with it."""
from breakables import Part, structure


def build():
    parts = [Part("Body", [0, 0, 0], [2, 1.5, 4.5], [0.33, 0.28, 0.23], (3, 2, 4), cut="planks"),
             Part("Monitor", [0.3, 1.15, 0], [0.15, 0.8, 1.2], [0.1, 0.12, 0.14], (1, 2, 2)),
             Part("Screen", [0.22, 1.15, 0], [0.02, 0.65, 1.05], [0.3, 0.9, 0.5], collider=False)]
    return structure("GuardDesk", [0, 0.75, -11], parts, health=60, cue=2)
