from scene_parts import falling_chunks


def build():
    return falling_chunks("Rubble", [(0, 14.5, -12.3), (6, 14.5, 12.6), (4, 14.5, -2)])
