"""The nuclear blast of the massive strike: a holder that the strike shows, and the blast in it. The blast
grows its shock wave (a translucent shell that fades out within the room, with a flat trigger that sounds
when it reaches the player's camera, whose listener reaches down to the floor) and drives its light along
two curves; it removes itself after 40 s, leaving the holder, so that a later strike finds every object it
shows."""

# The shell grows 2.5 units a second from nothing; 6 s of fading leave it gone at 15 units across, inside
# every room, however long the blast goes on growing it.
SHELL_FADE = 6


def shell():
    return {
        "name": "Shell",
        "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "color": [2.2, 1.4, 0.6, 0.35], "castShadows": False},
            {"type": "FadeOverTime", "duration": SHELL_FADE,
             "colorOverTime": {"gradient": [[0, 2.4, 1.6, 0.7, 0.45], [0.5, 1.6, 0.9, 0.4, 0.22],
                                            [1, 1, 0.5, 0.25, 0]]}},
        ],
    }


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
                    "children": [shell()],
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
