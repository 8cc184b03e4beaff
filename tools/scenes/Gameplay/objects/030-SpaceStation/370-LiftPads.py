"""Lift pads on the deck: each a column of "gravityUp" field over a glowing disc. A body that can be lifted
(OnTriggerGravityUp) and enters the column floats up until it leaves it or its lift time runs out, then
falls back in; a crate rides each pad. The field pulses, 3.5 s on and 1.5 s off, so that what has come to
rest on a pad is let fall and lifted again."""

PULSE = {"name": "Pulse", "length": 5, "loop": True, "events": [
    {"time": 0, "call": "SceneObject.SetActive", "arg": True, "target": {"ref": "Field"}},
    {"time": 0, "call": "SceneObject.SetActive", "arg": True, "target": {"ref": "Glow"}},
    {"time": 3.5, "call": "SceneObject.SetActive", "arg": False, "target": {"ref": "Field"}},
    {"time": 3.5, "call": "SceneObject.SetActive", "arg": False, "target": {"ref": "Glow"}},
]}


def pad(name, position):
    x, y, z = position
    return {
        "name": name, "position": [x, y, z],
        "components": [{"type": "Animator", "clips": [PULSE]}],
        "children": [
            {"name": "Disc", "position": [0, 0.03, 0], "scale": [3, 0.03, 3],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.3, 1.4, 2.2], "castShadows": False}]},
            {"name": "Field", "tag": "gravityUp",
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 3, 0], "size": [3, 6, 3]}]},
            {"name": "Glow", "position": [0, 0.2, 0],
             "components": [{"type": "ParticleSystem", "loop": True, "burst": 0, "rate": 12, "lifetime": 2,
                             "speed": 2.5, "size": 0.25, "gravity": -1, "startColor": [0.4, 1.5, 2.5, 1],
                             "colorOverLife": {"gradient": [[0, 0.4, 1.5, 2.5, 1], [1, 0.2, 0.6, 1.2, 0]]}}]},
        ],
    }


def crate(name, position):
    return {
        "name": name, "tag": "Hit", "position": position, "scale": [1.2, 1.2, 1.2],
        "components": [
            {"type": "RigidBody", "mass": 1},
            {"type": "OnTriggerGravityUp", "fire": {"template": "Fire"}},
            {"type": "MeshRenderer", "mesh": "box", "color": [0.75, 0.55, 0.2]},
            {"type": "BoxCollider"},
        ],
    }


def build():
    return [pad("LiftPad1", [4.5, 0, -6.5]), pad("LiftPad2", [4.5, 0, 6.5]),
            crate("LiftCrate1", [4.5, 0.6, -6.5]), crate("LiftCrate2", [4.5, 0.6, 6.5])]
