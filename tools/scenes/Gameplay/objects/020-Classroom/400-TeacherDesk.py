"""The teacher's desk with the globe on it, which goes down with it."""
from breakables import Part, structure


def build():
    parts = [Part("Body", [0, 0, 0], [2.2, 1.6, 4], [0.5, 0.33, 0.2], (3, 2, 4), cut="planks"),
             Part("Globe", [0, 1.4, -0.8], [1.2, 1.2, 1.2], [0.25, 0.5, 0.8], (2, 2, 2), mesh="sphere")]
    return structure("TeacherDesk", [15, 0.8, -6], parts, health=60, cue=2)
