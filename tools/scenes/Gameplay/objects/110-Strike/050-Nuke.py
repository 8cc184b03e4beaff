"""The nuclear blast of the massive strike: a holder that the strike shows, and the blast in it. The blast
grows its shock wave (a ring of glowing segments on the floor, with a flat trigger that sounds when it
reaches the player's camera, whose listener reaches down to the floor) and drives its light along two curves; it removes itself after 40 s, leaving the
holder, so that a later strike finds every object it shows."""
import math

SEGMENTS = 28


def ring():
    segments = []
    for i in range(SEGMENTS):
        a = 2 * math.pi * i / SEGMENTS
        segments.append({
            "name": f"Segment{i + 1}",
            "position": [round(0.5 * math.cos(a), 4), 0.02, round(0.5 * math.sin(a), 4)],
            "rotation": [0, round(-math.degrees(a) + 90, 2), 0],
            "scale": [0.12, 0.08, 0.025],
            "components": [{"type": "MeshRenderer", "mesh": "box", "color": [3, 1.5, 0.45], "castShadows": False}],
        })
    return segments


def build():
    return {
        "name": "Nuke", "active": False,
        "children": [{
            "name": "Blast", "position": [8, 0.1, 0],
            "components": [{
                "type": "Nuclear_bomb", "NukeDuration": 20, "LightRadius": 70, "LightPower": 3.5, "sizeSpeed": 2.5,
                "LightPower_curve": {"curve": [[0, 1], [0.04, 1], [0.25, 0.45], [1, 0]]},
                "LightRadius_curve": {"curve": [[0, 0], [0.3, 0.2], [1, 1]]},
                "ShockWaveTransform": {"ref": "ShockWave"},
                "BlastLight": {"ref": "BlastLight", "component": "Light"},
            }],
            "children": [
                {
                    "name": "ShockWave", "scale": [0, 0, 0],
                    "components": [
                        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                        # Flat, so that however wide it grows it never reaches down to the void below the rooms.
                        {"type": "BoxCollider", "isTrigger": True, "size": [1, 0.04, 1]},
                        {"type": "AudioSource", "clip": {"clip": "buildingSmash3"}},
                        {"type": "ShockWave", "shockwaveSound": {"ref": ".", "component": "AudioSource"}},
                    ],
                    "children": ring(),
                },
                # The blast's rising collider: it leaves the blast for the scene root after 0.5 s, leaves
                # its ground dust behind at 1 s and sweeps up through the room, hitting what stands in it.
                {
                    "name": "RisingCollider", "tag": "Hit",
                    "components": [
                        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                        {"type": "BoxCollider", "isTrigger": True, "size": [30, 1, 30]},
                        {"type": "OnEnableMoveColliderAfterTime", "timer": 1, "hasObjToUnparent": True,
                         "obj": {"ref": "GroundDust"}},
                    ],
                    "children": [{
                        "name": "GroundDust",
                        "components": [
                            {"type": "ParticleSystem", "loop": True, "burst": 30, "rate": 20, "lifetime": 2,
                             "speed": 3, "size": 2.5, "gravity": -0.5,
                             "colorOverLife": {"gradient": [[0, 0.6, 0.55, 0.5, 0.7], [1, 0.3, 0.3, 0.3, 0]]}},
                            {"type": "OnEnableDestroyAfterTime", "timer": 8},
                        ],
                    }],
                },
                {
                    "name": "BlastLight", "position": [0, 5, 0],
                    "components": [{"type": "Light", "kind": "point", "intensity": 9, "range": 70,
                                    "color": [1, 0.75, 0.45]}],
                },
            ],
        }],
    }
