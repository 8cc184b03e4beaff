"""The reactor: a glowing core between two rings; its light goes out when it breaks, and its coolant pipes
up to the ceiling (a model of their own that the reactor swaps) come down with it."""
from breakables import Part, breakaway, structure

RING = [0.45, 0.47, 0.52]


def build():
    parts = [Part("Core", [0, 0, 0], [3, 6, 3], [0.35, 1.6, 1.9], (3, 3, 3), mesh="cylinder"),
             Part("RingLow", [0, -2, 0], [4.2, 0.6, 4.2], RING, (3, 1, 3), mesh="cylinder"),
             Part("RingHigh", [0, 2.6, 0], [4.2, 0.6, 4.2], RING, (3, 1, 3), mesh="cylinder")]
    glow = {"name": "ReactorGlow", "position": [-3, 3, 0],
            "components": [{"type": "Light", "kind": "point", "intensity": 2.2, "range": 14, "color": [0.4, 0.9, 1]}]}
    pipes = [Part(f"Pipe{k + 1}", [x, 8, 0], [0.45, 10, 0.45], RING, (1, 5, 1), mesh="cylinder")
             for k, x in enumerate([-1.2, 1.2])]
    reactor = structure("Reactor", [8, 3, 0], parts, health=100, cue=2, extra_intact=[glow],
                        more=[("../ReactorPipes/Intact", "../ReactorPipes/Pieces")])
    return [reactor, breakaway("ReactorPipes", [8, 3, 0], pipes)]
