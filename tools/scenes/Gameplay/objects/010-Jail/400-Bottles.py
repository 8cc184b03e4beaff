"""Bottles on the crates and a barrel: they break when they fall to the floor."""
from scene_parts import bottle


def build():
    return [
        bottle("Bottle1", (4.3, 2.8, 8.6), (0.2, 0.55, 0.25)),
        bottle("Bottle2", (4.6, 2.8, 9.0), (0.45, 0.3, 0.15)),
        bottle("Bottle3", (1.0, 1.4, 11.0), (0.2, 0.55, 0.25)),
    ]
