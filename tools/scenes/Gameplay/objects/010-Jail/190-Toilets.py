"""A toilet in each cell: small, so it breaks into a handful of pieces."""
from breakables import Part, structure


def toilet(name, z):
    parts = [Part("Bowl", [0, -0.1, 0], [0.8, 0.7, 0.7], [0.9, 0.9, 0.92], (2, 2, 2)),
             Part("Tank", [0.3, 0.3, 0], [0.2, 0.3, 0.7], [0.86, 0.86, 0.9], (1, 1, 2))]
    return structure(name, [19.3, 0.45, z], parts, health=60, cue=3, burst=2.0)


def build():
    return [toilet("Toilet1", -14.25), toilet("Toilet2", -3), toilet("Toilet3", 8.25)]
