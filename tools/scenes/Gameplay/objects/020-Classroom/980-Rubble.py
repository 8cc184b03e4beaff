from scene_parts import falling_chunks


def build():
    return falling_chunks("Rubble", [(15, 14.5, -6), (5.5, 14.5, 0), (10, 14.5, 8)])
