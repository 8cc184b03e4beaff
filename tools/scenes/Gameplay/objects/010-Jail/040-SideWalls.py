from scene_parts import tiled_box

# Each long wall tiled where the nearest cell lamp's light ends (x 11, height 10.5); the rest of it is lit by
# the hall lamp alone.


def build():
    return [
        tiled_box(name, [3.5, 8, z], [35, 16, 1], [0.58, 0.56, 0.54], {"x": [11], "y": [10.5]}, tag="Hit")
        for name, z in (("WallLeft", 17.5), ("WallRight", -17.5))
    ]
