"""Red fuel drums by the middle cell's bars. A drum goes off when anything that counts as a hit ("break": a
shot, a blast, a prop thrown at it) reaches its fuse: it vanishes into an explosion, whose blast breaks what
is near and sets off the next drum."""

DRUMS = [("Drum1", [11, 0.7, -1.2]), ("Drum2", [11.2, 0.7, 1.6])]


def drum(name, position):
    return {
        "name": name, "tag": "Hit", "position": position,
        "components": [
            {"type": "RigidBody", "mass": 1.5},
            {"type": "BoxCollider", "size": [0.9, 1.4, 0.9]},
            # The drum's last act: an explosion where it was.
            {"type": "OnDisableEnableParticle", "fire": {"template": "Explosion"}},
        ],
        "children": [
            {"name": "Body", "scale": [0.9, 0.7, 0.9],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.75, 0.12, 0.08]}]},
            {"name": "Band", "scale": [0.92, 0.06, 0.92],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [1.2, 0.95, 0.2]}]},
            {"name": "Fuse",
             "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 0.9},
                            {"type": "OnTriggerBarrelDetection", "obj": {"ref": "../Burst"}}]},
            {"name": "Burst", "active": False,
             "components": [{"type": "OnEnableDisableObject", "obj": {"ref": ".."}}]},
        ],
    }


def build():
    return [drum(name, position) for name, position in DRUMS]
