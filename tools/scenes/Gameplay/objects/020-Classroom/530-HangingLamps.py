"""The classroom's lamps hang from the ceiling on cords: bodies held up with their gravity off. A blast or
a shot that reaches a lamp ("break") lets it drop, and so does the massive strike, for all three at once."""

LAMPS = [("Lamp1", [2, 8, -6]), ("Lamp2", [2, 8, 6]), ("Lamp3", [12, 8, 0])]


def lamp(name, position):
    return {
        "name": name, "tag": "Hit", "position": position,
        "components": [
            {"type": "RigidBody", "mass": 2, "useGravity": False, "angularDrag": 0.4},
            {"type": "BoxCollider", "size": [3, 0.2, 0.5]},
        ],
        "children": [
            {"name": "Tube", "scale": [3, 0.2, 0.5],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [2.5, 2.5, 2.4], "castShadows": False}]},
            {"name": "Cord", "position": [0, 4.05, 0], "scale": [0.04, 7.9, 0.04],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.15, 0.15, 0.15], "castShadows": False}]},
            {"name": "Light", "position": [0, -0.5, 0],
             "components": [{"type": "Light", "kind": "point", "intensity": 1.8, "range": 22, "color": [1, 0.97, 0.9]}]},
            {"name": "Fuse",
             "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 1.6},
                            {"type": "OnTriggerBarrelDetection", "obj": {"ref": "../Release"}}]},
            {"name": "Release", "active": False,
             "components": [{"type": "OnEnableEnableRigidbodies",
                             "objs": [{"ref": "..", "component": "RigidBody"}]}]},
        ],
    }


def build():
    lamps = [lamp(name, position) for name, position in LAMPS]
    # Shown by the massive strike (GameManager.nukeEffect): every lamp comes down.
    down = {"name": "LampsDown", "active": False,
            "components": [{"type": "OnEnableEnableRigidbodies",
                            "objs": [{"ref": f"../{name}", "component": "RigidBody"} for name, _ in LAMPS]}]}
    return lamps + [down]
