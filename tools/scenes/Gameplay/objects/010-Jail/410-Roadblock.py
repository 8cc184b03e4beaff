"""A striped roadblock across the tank's way: the tank (tagged "Player") that drives into it knocks it flat."""
from scene_parts import roadblock


def build():
    return roadblock([9, 0, -4])
