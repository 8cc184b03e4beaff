from scene_parts import tiled_box

# Tiled where the cell lamps' light ends: the hall's floor (x < 10) is lit by the hall lamp alone, and each
# strip in front of the cells by the lamps that reach it.


def build():
    return tiled_box("Floor", [3, -0.5, 0], [38, 1, 36], [0.46, 0.46, 0.48], {"x": [10], "z": [-6.5, -4.75, 4.75, 6.5]},
                     tag="blank")
