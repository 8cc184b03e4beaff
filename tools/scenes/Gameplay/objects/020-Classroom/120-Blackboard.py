"""The blackboard on the back wall, with its frame."""
from breakables import Part, structure

FRAME = [0.45, 0.3, 0.18]


def build():
    parts = [Part("Board", [0, 0, 0], [0.3, 4, 12], [0.1, 0.26, 0.18], (1, 3, 8)),
             Part("FrameBottom", [-0.05, -2.1, 0], [0.5, 0.25, 12.4], FRAME, (1, 1, 4)),
             Part("FrameTop", [-0.05, 2.1, 0], [0.5, 0.2, 12.4], FRAME, (1, 1, 4))]
    return structure("Blackboard", [19.85, 5.5, 0], parts, health=100, cue=1, burst=2.5)
