"""Bottles on two desks: they break when they fall to the floor."""
from scene_parts import bottle


def build():
    return [
        bottle("Bottle1", (1.2, 1.51, -8.6), (0.3, 0.5, 0.7)),
        bottle("Bottle2", (0.8, 1.51, 0.5), (0.2, 0.55, 0.25)),
    ]
