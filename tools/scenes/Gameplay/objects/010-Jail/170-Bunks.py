"""Three bunks, one in each cell: a frame on four legs with a mattress."""
from breakables import Part, structure


def bunk(name, z):
    parts = [Part("Frame", [0, 0, 0], [3.6, 0.3, 1.5], [0.38, 0.3, 0.24], (4, 1, 2)),
             Part("Mattress", [0, 0.25, 0], [3.4, 0.2, 1.3], [0.82, 0.8, 0.72], (4, 1, 2))]
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(Part(f"Leg{i + 1}", [sx * 1.7, -0.35, sz * 0.65], [0.12, 0.4, 0.12], [0.2, 0.2, 0.22]))
    return structure(name, [17.8, 0.55, z], parts, health=60, cue=1, burst=2.5)


def build():
    return [bunk("Bunk1", -9.25), bunk("Bunk2", 2), bunk("Bunk3", 13.25)]
