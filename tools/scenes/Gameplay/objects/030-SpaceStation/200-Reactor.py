"""The reactor: a glowing core between two rings; its light goes out when it breaks."""
from breakables import Part, structure

RING = [0.45, 0.47, 0.52]


def build():
    parts = [Part("Core", [0, 0, 0], [3, 6, 3], [0.35, 1.6, 1.9], (3, 3, 3), mesh="cylinder"),
             Part("RingLow", [0, -2, 0], [4.2, 0.6, 4.2], RING, (3, 1, 3), mesh="cylinder"),
             Part("RingHigh", [0, 2.6, 0], [4.2, 0.6, 4.2], RING, (3, 1, 3), mesh="cylinder")]
    glow = {"name": "ReactorGlow", "position": [-3, 3, 0],
            "components": [{"type": "Light", "kind": "point", "intensity": 2.2, "range": 14, "color": [0.4, 0.9, 1]}]}
    return structure("Reactor", [8, 3, 0], parts, health=100, cue=2, extra_intact=[glow])
