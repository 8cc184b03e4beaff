"""Three windows in the side wall: glass panes that crack, then break."""
from breakables import pane


def build():
    return [pane(f"Window{k + 1}", [x, 7, 16.95], [5, 5, 0.2], grid=(5, 5, 1)) for k, x in enumerate([-5, 3, 11])]
