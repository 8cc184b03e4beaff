"""A glass screen beside the guard's post."""
from breakables import Part, pane

FRAME = [0.25, 0.27, 0.3]


def build():
    frame = [Part("FrameTop", [0, 1.8, 0], [0.16, 0.12, 6.2], FRAME, (1, 1, 3)),
             Part("FrameBottom", [0, -1.8, 0], [0.16, 0.12, 6.2], FRAME, (1, 1, 3))]
    return pane("GuardGlass", [6, 1.9, -12], [0.1, 3.5, 6], grid=(1, 5, 5), frame=frame)
