from scene_parts import tiled_box

# The wall behind the cells, in five panels, each split at the height the cell lamps' light reaches (12.5):
# above it, only the hall lamp lights the wall.
COLORS = [[0.6, 0.47, 0.38], [0.558, 0.437, 0.353], [0.6, 0.47, 0.38], [0.558, 0.437, 0.353], [0.6, 0.47, 0.38]]


def build():
    return [
        tiled_box(f"BackWall{k + 1}", [20.5, 8, z], [1, 16, 6.8], COLORS[k], {"y": [12.5]}, tag="Hit")
        for k, z in enumerate([-13.6, -6.8, 0, 6.8, 13.6])
    ]
