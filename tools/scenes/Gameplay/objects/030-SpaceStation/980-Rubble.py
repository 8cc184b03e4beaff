from scene_parts import falling_chunks


def build():
    return falling_chunks("Rubble", [(8, 14.5, 0), (0, 14.5, 11), (11, 14.5, 10)], color=(0.45, 0.47, 0.52))
