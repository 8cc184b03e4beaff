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
