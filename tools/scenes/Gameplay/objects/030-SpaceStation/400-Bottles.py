"""Bottles on two cargo crates: they break when they fall to the deck."""
from scene_parts import bottle


def build():
    return [
        bottle("Bottle1", (13.0, 1.5, -12.0), (0.3, 0.7, 0.8)),
        bottle("Bottle2", (13.2, 1.5, -10.4), (0.6, 0.3, 0.7)),
    ]
