"""Helpers for the scripts that generate scene objects (see tools/build_scenes.py)."""


def box(name, position, scale, color, tag=None, collider=True, shadows=True, **extra):
    """A box-shaped piece: a renderer and, unless told otherwise, a box collider."""
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = [round(v, 4) for v in position]
    obj["scale"] = [round(v, 4) for v in scale]
    renderer = {"type": "MeshRenderer", "mesh": "box", "color": [round(c, 3) for c in color]}
    if not shadows:
        renderer["castShadows"] = False
    obj["components"] = [renderer] + ([{"type": "BoxCollider"}] if collider else [])
    obj.update(extra)
    return obj


def bottle(name, base, color):
    """A glass bottle standing with its foot at `base`: a light body that breaks, leaving a burning patch,
    when it meets an open surface ("blank") or a structure hit ("Hit", "break2"), e.g. falling to the floor."""
    x, y, z = base
    glass = [round(c, 3) for c in color]
    return {
        "name": name,
        "position": [round(x, 4), round(y + 0.35, 4), round(z, 4)],
        "components": [
            {"type": "RigidBody", "mass": 0.2},
            {"type": "BoxCollider", "size": [0.28, 0.7, 0.28]},
            {"type": "OnTriggerDestroyThis", "particle": {"template": "BottleFire"}},
        ],
        "children": [
            {"name": "Glass", "scale": [0.28, 0.25, 0.28],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": glass}]},
            {"name": "Neck", "position": [0, 0.3, 0], "scale": [0.1, 0.1, 0.1],
             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": glass}]},
            # Reaches a little past the glass, so that a floor it lands on is entered.
            {"name": "Touch", "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 0.42}]},
        ],
    }
