"""The UFO attack's play area, shown while the UFO flies: the UFO, which keeps to the room's airspace (its
view frames the room), the four boundary triggers that would wrap it round (130 units apart sideways, along
z, and 75 apart up and down, so that the fixed wrap offsets of 130 and 70 land it just inside the other
side; the airspace lies well inside them, so steering never reaches them), faint lines marking them, and
the "ground" its bombs blast on: a track along its flight line through the room and the ground outside."""
import math

PLANE_X = 10  # the UFO flies in this plane
RADIUS = 1.6  # its trigger's radius (the wraps leave room for it; the saucer drawn is wider)
# The room's airspace it keeps to: clear of the side walls (at +-17.5) and above the furniture, under the
# ceiling (at 16); slow enough to steer across a room about 35 units wide.
REACH, LOW, HIGH, SPEED = 13.5, 4, 13, 8
SIDE = 68  # boundary centres along z; their inner faces at +-67.5
BOTTOM, TOP = 0, 76  # boundary centres along y; inner faces at 0.5 and 75.5


def boundary(name, position, size, side):
    return {
        "name": name, "position": position,
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": size},
            {"type": "OnTriggerChangeUFOPosition", side: True, "ufo": {"ref": "/UfoArena/Ufo"}},
        ],
    }


def line(name, position, scale):
    return {
        "name": name, "position": position, "scale": scale,
        "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.4, 1.6, 1.1], "castShadows": False}],
    }


def ufo():
    lights = []
    for i in range(8):
        a = 2 * math.pi * i / 8
        lights.append({
            "name": f"Light{i + 1}", "position": [round(3.1 * math.cos(a), 3), -0.1, round(3.1 * math.sin(a), 3)],
            "scale": [0.5, 0.5, 0.5],
            "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [2.5, 2.2, 0.6], "castShadows": False}],
        })
    return {
        "name": "Ufo", "tag": "UFO", "position": [PLANE_X, 14, 0], "rotation": [0, 270, 0],
        "components": [
            {"type": "RigidBody", "isKinematic": True, "useGravity": False},
            {"type": "SphereCollider", "isTrigger": True, "radius": RADIUS},
            {"type": "UFOController", "speed": SPEED},
            # It flies in the room's airspace: steered into a wall or the floor's height, it stops there.
            {"type": "KeepInside", "center": [PLANE_X, (LOW + HIGH) / 2, 0], "size": [0, HIGH - LOW, 2 * REACH]},
            {"type": "NukeBomb", "Prefab": {"template": "UfoBomb"}},
            {"type": "OnEnableUfoBool", "GameManager": {"ref": "/GameManager", "component": "GameManager"}},
        ],
        "children": [
            {"name": "Hull", "scale": [7, 1.4, 7],
             "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [0.62, 0.66, 0.72]}]},
            {"name": "Dome", "position": [0, 0.7, 0], "scale": [3, 2.2, 3],
             "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [0.5, 1.6, 1.8], "castShadows": False}]},
            *lights,
            {"name": "Beam", "position": [0, -1.5, 0],
             "components": [{"type": "Light", "kind": "point", "intensity": 2.5, "range": 14, "color": [0.5, 1, 0.7]}]},
        ],
    }


def build():
    half = (TOP - BOTTOM) / 2
    return {
        "name": "UfoArena", "active": False,
        "children": [
            ufo(),
            boundary("RightEdge", [PLANE_X, half, SIDE], [8, TOP + 10, 1], "isRight"),
            boundary("LeftEdge", [PLANE_X, half, -SIDE], [8, TOP + 10, 1], "isLeft"),
            boundary("TopEdge", [PLANE_X, TOP, 0], [8, 1, 2 * SIDE + 10], "isUp"),
            boundary("BottomEdge", [PLANE_X, BOTTOM, 0], [8, 1, 2 * SIDE + 10], "isDown"),
            line("RightMark", [PLANE_X, half, SIDE - 0.5], [0.15, TOP, 0.15]),
            line("LeftMark", [PLANE_X, half, -SIDE + 0.5], [0.15, TOP, 0.15]),
            line("TopMark", [PLANE_X, TOP - 0.5, 0], [0.15, 0.15, 2 * SIDE - 1]),
            {"name": "Track", "tag": "ground", "position": [PLANE_X, 0.02, 0], "scale": [3, 0.04, 34],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.2, 0.9, 0.55], "castShadows": False},
                            {"type": "BoxCollider"}]},
            {"name": "OutsideRight", "tag": "ground", "position": [PLANE_X, -0.6, 46.5], "scale": [60, 1, 57],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.16, 0.2, 0.17], "castShadows": False},
                            {"type": "BoxCollider"}]},
            {"name": "OutsideLeft", "tag": "ground", "position": [PLANE_X, -0.6, -46.5], "scale": [60, 1, 57],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.16, 0.2, 0.17], "castShadows": False},
                            {"type": "BoxCollider"}]},
        ],
    }
