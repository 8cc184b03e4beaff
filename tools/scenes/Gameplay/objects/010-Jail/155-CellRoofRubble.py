"""The roof over the cells once it has come down (a cell wall held it up): slabs that fall on the cells, and
the dust of the fall, which settles after a while."""
from breakables import rubble


def build():
    slabs = rubble("CellRoofRubble", [16.75, 5.75, 0], [7.5, 0.5, 34], [0.4, 0.4, 0.43], (3, 1, 12))
    for slab in slabs["children"]:
        slab["tag"] = "Hit"
    dust = {
        "name": "RoofDust", "active": False, "position": [16.75, 5, 0],
        "components": [
            {"type": "ParticleSystem", "burst": 120, "duration": 0.2, "lifetime": 2.5, "speed": 5, "size": 3,
             "gravity": 0.5,
             "colorOverLife": {"gradient": [[0, 0.55, 0.52, 0.48, 0.7], [1, 0.3, 0.3, 0.3, 0]]}},
            {"type": "AudioSource", "clip": {"clip": "buildingSmash1"}, "playOnActivate": True},
        ],
    }
    return [slabs, dust]
