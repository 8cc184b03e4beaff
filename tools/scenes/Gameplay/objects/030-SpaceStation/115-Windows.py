"""The four panes of the big window between the posts: glass that cracks, then breaks."""
from breakables import pane

EDGES = [-16.55, -8.95, -8.05, -0.45, 0.45, 8.05, 8.95, 16.55]


def build():
    panes = []
    for k in range(4):
        lo, hi = EDGES[2 * k], EDGES[2 * k + 1]
        panes.append(pane(f"Window{k + 1}", [20.5, 8, round((lo + hi) / 2, 3)], [0.1, 10, round(hi - lo, 3)],
                          color=(0.55, 0.75, 0.95, 0.22), grid=(1, 5, 4), margin=[0.12, -0.05, -0.05]))
    return panes
