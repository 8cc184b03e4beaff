"""A maintenance drone that hovers and turns with its beacon blinking. Its charge does not explode: a hit
("Hit" or "break") freezes it where it is and stops the beacon (the animator on its first child)."""


def build():
    blink = {"name": "Blink", "length": 0.8, "loop": True, "events": [
        {"time": 0, "call": "SceneObject.SetActive", "arg": True, "target": {"ref": "Lamp"}},
        {"time": 0.4, "call": "SceneObject.SetActive", "arg": False, "target": {"ref": "Lamp"}},
    ]}
    return {
        "name": "Drone", "tag": "Hit", "position": [6, 9, 8],
        "components": [
            {"type": "RigidBody", "mass": 1, "useGravity": False, "drag": 0, "angularDrag": 0,
             "angularVelocity": [0, 1.5, 0]},
            {"type": "SphereCollider", "radius": 0.6},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.9},
            {"type": "OnTriggerExplode", "explodeOnTriger": False, "explosion": {"template": "Explosion"},
             "rb": {"ref": ".", "component": "RigidBody"}},
        ],
        "children": [
            {"name": "Beacon", "position": [0, 0.55, 0],
             "components": [{"type": "Animator", "clips": [blink]}],
             "children": [{"name": "Lamp", "scale": [0.25, 0.25, 0.25],
                           "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [3, 0.4, 0.2]},
                                          {"type": "Light", "kind": "point", "intensity": 1.2, "range": 5,
                                           "color": [1, 0.3, 0.2]}]}]},
            {"name": "Body", "scale": [1.2, 0.6, 1.2],
             "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [0.55, 0.6, 0.68]}]},
            {"name": "RotorLeft", "position": [-0.9, 0.1, 0], "scale": [0.8, 0.05, 0.25],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.2, 0.22, 0.25]}]},
            {"name": "RotorRight", "position": [0.9, 0.1, 0], "scale": [0.8, 0.05, 0.25],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.2, 0.22, 0.25]}]},
        ],
    }
