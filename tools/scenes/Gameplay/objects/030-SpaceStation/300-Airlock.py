"""A cargo airlock in the deck: a heavy hatch with waste canisters standing on it. When the hatch breaks, the
airlock's vent opens: it strips the solid shell ("break") off whatever reaches it, so the canisters drop
through the deck and out of the station."""
from breakables import Part, structure

HATCH = [1, 0.15, -5]


def canister(name, position):
    # The shell is the solid part; the body keeps its own trigger, so once the shell is gone it falls through
    # the deck and the void below the station takes it.
    return {
        "name": name, "tag": "Hit", "position": position,
        "components": [
            {"type": "RigidBody", "mass": 0.8},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.4},
        ],
        "children": [{"name": "Shell", "tag": "break", "scale": [0.7, 0.5, 0.7],
                      "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.85, 0.75, 0.2]},
                                     {"type": "BoxCollider", "size": [1, 2, 1]}]}],
    }


def build():
    vent = {
        "name": "Vent", "position": [0, -0.15, 0],
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [3, 3, 3]},
            {"type": "OnTriggerDestroyBreakables"},
            {"type": "ParticleSystem", "loop": True, "burst": 30, "rate": 30, "lifetime": 1.2, "speed": 3,
             "size": 0.6, "gravity": 2, "colorOverLife": {"gradient": [[0, 0.8, 0.85, 0.9, 0.6], [1, 0.5, 0.5, 0.55, 0]]}},
        ],
    }
    parts = [Part("Lid", [0, 0, 0], [3, 0.3, 3], [0.38, 0.4, 0.44], (3, 1, 3)),
             Part("StripeLeft", [0, 0.16, -1.2], [3, 0.02, 0.3], [1.2, 0.9, 0.1], collider=False),
             Part("StripeRight", [0, 0.16, 1.2], [3, 0.02, 0.3], [1.2, 0.9, 0.1], collider=False)]
    hatch = structure("AirlockHatch", HATCH, parts, health=60, cue=1, burst=1.5, lift=1.5, on_break=[vent],
                      margin=[0.12, 0.3, 0.12])
    x, y, z = HATCH
    return [hatch] + [canister(f"Canister{k + 1}", [x + dx, y + 0.65, z + dz])
                      for k, (dx, dz) in enumerate([(-0.7, -0.6), (0.6, -0.5), (0, 0.7)])]
