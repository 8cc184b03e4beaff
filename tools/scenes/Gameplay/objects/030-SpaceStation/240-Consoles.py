"""Two control consoles with their glowing screens."""
from breakables import Part, structure


def console(name, z):
    screen = {"name": "Screen", "position": [-0.8, 1.05, 0], "rotation": [0, 0, 30], "scale": [0.5, 0.1, 3],
              "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.4, 2.2, 0.9]}]}
    parts = [Part("Body", [0, 0, 0], [2, 2, 3.5], [0.34, 0.36, 0.42], (3, 2, 4))]
    return structure(name, [0, 1, z], parts, health=60, cue=3, extra_intact=[screen])


def build():
    return [console("Console1", -11), console("Console2", 11)]
