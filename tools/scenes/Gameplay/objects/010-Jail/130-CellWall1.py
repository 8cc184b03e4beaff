from breakables import wall


def build():
    return wall("CellWall1", [16.75, 2.75, -5.5], [7.5, 5.5, 0.4], [0.66, 0.64, 0.6], (6, 4, 1), cue=1)
