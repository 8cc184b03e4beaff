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


def roadblock(position, name="Roadblock"):
    """A barrier of two posts and a striped beam, and its knocked-down twin (inactive). The barrier's sensor
    hides the barrier and shows the twin when something tagged "Player" (the tank) drives into it."""
    x, y, z = position
    stripes = [box(f"Stripe{k + 1}", [0, 1.0, 0.6 * k - 1.5], [0.15, 0.18, 0.6],
                   [1.3, 1.1, 0.2] if k % 2 == 0 else [0.9, 0.9, 0.9], collider=False) for k in range(6)]
    standing = {
        "name": name, "position": [x, y, z],
        "children": [
            box("PostLeft", [0, 0.55, -1.9], [0.2, 1.1, 0.2], [0.3, 0.3, 0.32], collider=False),
            box("PostRight", [0, 0.55, 1.9], [0.2, 1.1, 0.2], [0.3, 0.3, 0.32], collider=False),
            *stripes,
            {"name": "Sensor",
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.8, 0], "size": [1.2, 1.6, 4.4]},
                            {"type": "OnTriggerDisableObjectThis", "hasObjToEnable": True,
                             "obj": {"ref": f"../../{name}Down"}}]},
        ],
    }
    fallen = [box(f"Stripe{k + 1}", [0.4, 0.09, 0.6 * k - 1.5], [0.15, 0.18, 0.6],
                  [1.3, 1.1, 0.2] if k % 2 == 0 else [0.9, 0.9, 0.9], collider=False) for k in range(6)]
    down = {
        "name": f"{name}Down", "active": False, "position": [x, y, z],
        "children": [
            box("PostLeft", [0, 0.1, -1.9], [0.2, 0.2, 0.2], [0.3, 0.3, 0.32], collider=False),
            box("PostRight", [0, 0.1, 1.9], [0.2, 0.2, 0.2], [0.3, 0.3, 0.32], collider=False),
            *fallen,
        ],
    }
    return [standing, down]


def falling_chunks(name, points, color=(0.42, 0.4, 0.38)):
    """What the massive strike shakes loose from the ceiling (a holder the strike shows, GameManager.nukeEffect):
    heavy chunks tagged "break3" that fall from `points`, each breaking the structure it lands in (and going
    with the hit) or lying where it falls until it is tidied away."""
    chunks = []
    for k, (x, y, z) in enumerate(points):
        chunks.append({
            "name": f"Chunk{k + 1}", "tag": "break3", "position": [x, y, z], "rotation": [12 * k, 30 * k, 7 * k],
            "scale": [1.3, 1.0, 1.2],
            "components": [
                {"type": "RigidBody", "mass": 8, "isDebris": True, "velocity": [0, -6, 0],
                 "angularVelocity": [0.8, 0.3, -0.6]},
                {"type": "BoxCollider", "friction": 0.7},
                {"type": "MeshRenderer", "mesh": "box", "color": list(color)},
                {"type": "OnEnableDestroyAfterTime", "timer": 15},
            ],
        })
    return {"name": name, "active": False, "children": chunks}


def exact(v):
    """A coordinate as the scene files write it: a whole number without its ".0"."""
    v = round(v, 4)
    return int(v) if v == int(v) else v


def tiled_box(name, position, scale, color, cuts, tag=None, cast_shadows=False):
    """A large box-shaped surface (a floor, a wall) drawn as tiles: one object with the box collider and, as its
    children, box renderers that together fill the same box, split at the given world coordinates per axis
    (`cuts`, e.g. {"x": [10], "z": [-6.5, 6.5]}). The renderer gives each draw only the point lights whose
    range reaches its boxes, so a tile beyond a lamp's range is shaded without it, where one box across the
    room would pay for every lamp at every pixel. Keep the cuts at numbers that floats hold exactly (whole
    numbers, halves, quarters), so that neighbouring tiles meet at bit-identical corners and leave no seam."""
    intervals = []
    for axis, (centre, size) in enumerate(zip(position, scale)):
        lo, hi = centre - size / 2, centre + size / 2
        inner = sorted(c for c in cuts.get("xyz"[axis], []) if lo < c < hi)
        for c in inner:
            if c * 64 != int(c * 64):
                raise ValueError(f"{name}: a cut at {c} is not a multiple of 1/64, so the tiles beside it "
                                 "would not meet at the same float")
        edges = [lo, *inner, hi]
        intervals.append(list(zip(edges, edges[1:])))
    tiles = []
    for x in intervals[0]:
        for y in intervals[1]:
            for z in intervals[2]:
                span = [x, y, z]
                local = [(a + b) / 2 - centre for (a, b), centre in zip(span, position)]
                tiles.append(box(f"Tile{len(tiles) + 1}", [exact(v) for v in local], [exact(b - a) for a, b in span], color,
                                 collider=False, shadows=cast_shadows))
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = [round(v, 4) for v in position]
    obj["components"] = [{"type": "BoxCollider", "size": [round(v, 4) for v in scale]}]
    obj["children"] = tiles
    return obj
