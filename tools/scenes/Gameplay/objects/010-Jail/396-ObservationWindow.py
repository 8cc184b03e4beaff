"""The observation window in the side wall, over the lockers: a glass pane that cracks, then breaks."""
from breakables import Part, pane

FRAME = [0.25, 0.27, 0.3]


def build():
    frame = [Part("FrameTop", [0, 1.6, 0], [6.2, 0.15, 0.2], FRAME, (3, 1, 1)),
             Part("FrameBottom", [0, -1.6, 0], [6.2, 0.15, 0.2], FRAME, (3, 1, 1))]
    return pane("ObservationWindow", [10.5, 6.5, 16.9], [6, 3, 0.1], grid=(5, 4, 1), frame=frame,
                margin=[0.12, 0.12, 0.12])
