"""Breakable structures for the scene scripts: an intact model that a hit swaps for loose pieces.

A structure is a root object tagged "break" whose trigger volume (a little larger than the model) counts
the hits of "break" and "break3" colliders (OnTriggerEnablePieces). Its children:
  Intact   the model: one child per part, each with a renderer and a solid collider tagged "break", so
           that taps and charges find it; switched off when the structure breaks
  Pieces   inactive until the break: every part cut into a grid of boxes, each a debris rigid body
           tagged "Hit" with a small outward push, so that the pieces fly apart and come to rest; its
           activation switches the structure's trigger volume off (OnEnableDisableBoxCollider)
  Intact/Cracks  (glass only) the cracked overlay shown once the pane's health runs low

Everything is made from a seed, so the same script writes the same scene.
"""
import math
import random

GAME_MANAGER = {"ref": "/GameManager", "component": "GameManager"}


def _r(v, digits=3):
    return round(v, digits) + 0.0


def _vec(v, digits=3):
    return [_r(x, digits) for x in v]


class Part:
    """One box-shaped (or primitive-shaped) part of a model, in the structure's own space."""

    def __init__(self, name, center, size, color, grid=(1, 1, 1), mesh="box", collider=True):
        self.name, self.center, self.size, self.color = name, center, size, color
        self.grid, self.mesh, self.collider = grid, mesh, collider


def _bounds(parts):
    lo = [min(p.center[i] - p.size[i] / 2 for p in parts) for i in range(3)]
    hi = [max(p.center[i] + p.size[i] / 2 for p in parts) for i in range(3)]
    return lo, hi


def _shade(color, rng, spread):
    """The colour a little lighter or darker; alpha, if given, stays."""
    k = 1 + rng.uniform(-spread, spread)
    return [_r(min(c * k, 3.0)) for c in color[:3]] + [_r(a) for a in color[3:]]


def _pieces(parts, center, rng, burst, lift, density, spin, gap):
    pieces = []
    for part in parts:
        nx, ny, nz = part.grid
        cell = [part.size[0] / nx, part.size[1] / ny, part.size[2] / nz]
        for ix in range(nx):
            for iy in range(ny):
                for iz in range(nz):
                    c = [part.center[0] - part.size[0] / 2 + cell[0] * (ix + 0.5),
                         part.center[1] - part.size[1] / 2 + cell[1] * (iy + 0.5),
                         part.center[2] - part.size[2] / 2 + cell[2] * (iz + 0.5)]
                    # A small gap between neighbours, so that no two pieces start inside each other.
                    size = [max(s - gap, s * 0.8) for s in cell]
                    away = [c[i] - center[i] for i in range(3)]
                    length = math.sqrt(sum(a * a for a in away)) or 1.0
                    push = burst * rng.uniform(0.6, 1.2)
                    velocity = [away[0] / length * push + rng.uniform(-0.5, 0.5),
                                max(away[1] / length * push, 0) + lift * rng.uniform(0.5, 1.0),
                                away[2] / length * push + rng.uniform(-0.5, 0.5)]
                    mass = max(0.15, size[0] * size[1] * size[2] * density)
                    pieces.append({
                        "name": f"{part.name}{len(pieces) + 1}", "tag": "Hit",
                        "position": _vec(c), "scale": _vec(size),
                        "components": [
                            {"type": "RigidBody", "mass": _r(mass), "isDebris": True, "angularDrag": 0.3,
                             "velocity": _vec(velocity),
                             "angularVelocity": _vec([rng.uniform(-spin, spin) for _ in range(3)])},
                            {"type": "BoxCollider", "friction": 0.7},
                            {"type": "MeshRenderer", "mesh": "box", "color": _shade(part.color, rng, 0.08)},
                        ],
                    })
    return pieces


def _cracks(part):
    """Dark lines over both faces of a pane that lies in its x-y plane (thin along z), or y-z plane."""
    thin = min(range(3), key=lambda i: part.size[i])
    lines = []
    angles = [15, 62, 105, 148, 200, 251, 300, 338]
    reach = 0.5 * min(part.size[i] for i in range(3) if i != thin)
    for k, angle in enumerate(angles):
        a = math.radians(angle)
        length = reach * (0.7 + 0.3 * ((k * 37) % 5) / 4)
        offset = [0.0, 0.0, 0.0]
        scale = [0.0, 0.0, 0.0]
        if thin == 2:
            offset = [math.cos(a) * length / 2, math.sin(a) * length / 2, 0]
            scale = [length, 0.05, part.size[2] + 0.03]
            rotation = [0, 0, _r(angle)]
        else:
            offset = [0, math.sin(a) * length / 2, math.cos(a) * length / 2]
            scale = [part.size[0] + 0.03, 0.05, length]
            rotation = [_r(-angle), 0, 0]
        lines.append({
            "name": f"Crack{k + 1}",
            "position": _vec([part.center[i] + offset[i] for i in range(3)]),
            "rotation": rotation, "scale": _vec(scale),
            "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.85, 0.95, 1.0],
                            "castShadows": False}],
        })
    return {"name": "Cracks", "active": False, "children": lines}


def structure(name, position, parts, *, rotation=None, health=100, cue=1, glass=False, seed=None,
              burst=3.5, lift=3.0, density=0.5, spin=4.0, gap=0.04, margin=0.12, extra_intact=(),
              effects=None, on_break=(), more=()):
    """A breakable structure at `position` (in its parent's space) made of `parts`.

    cue: 1, 2 or 3 for BuildingSmash1..3, None for a silent break. margin: how far the trigger volume
    reaches past the model, one number or one per axis (keep it clear of props that rest on the model). glass: a pane that cracks first and
    tips gravity sideways when it breaks (its first part is the pane). extra_intact: objects that belong
    to the intact model without pieces of their own (a light, a screen's glow): they go with it.
    on_break: objects put under Pieces, which come on with the pieces (what a break sets going). more: pairs
    of references (intact, pieces) to models elsewhere that swap with this one (see `breakaway`).
    """
    rng = random.Random(seed if seed is not None else name)
    lo, hi = _bounds(parts)
    center = [(lo[i] + hi[i]) / 2 for i in range(3)]
    margins = margin if isinstance(margin, (list, tuple)) else [margin] * 3
    size = [hi[i] - lo[i] + 2 * margins[i] for i in range(3)]
    effects = effects or {}
    reaction = {
        "type": "OnTriggerEnablePieces", "hasNotRenderer": True,
        "building1": cue == 1, "building2": cue == 2, "building3": cue == 3,
        "renderer": {"ref": "Intact"},
        "explosionBoth": {"template": effects.get("both", "Explosion")},
        "explosion": {"template": effects.get("impact", "ImpactEffect")},
        "gunExplosion": {"template": effects.get("gun", "Sparks")},
        "buildingExplosion": {"template": effects.get("collapse", "Shatter" if glass else "Dust")},
        "pieces": {"ref": "Pieces"}, "health": health, "GameManager": GAME_MANAGER,
    }
    if glass:
        reaction["isGlass"] = True
        reaction["tootaSheesha"] = {"ref": "Intact/Cracks"}
    if more:
        reaction["hasMorePieces"] = True
        reaction["morePieces"] = [{"ref": pieces} for _, pieces in more]
        reaction["originals"] = [{"ref": intact} for intact, _ in more]
    intact = []
    for part in parts:
        # The cylinder and capsule primitives are two units tall: their scale is half the part's height.
        tall = part.mesh in ("cylinder", "capsule")
        scale = [part.size[0], part.size[1] / 2, part.size[2]] if tall else part.size
        components = [{"type": "MeshRenderer", "mesh": part.mesh, "color": _vec(part.color)}]
        if part.collider:
            components.append({"type": "BoxCollider", "size": [1, 2, 1]} if tall else {"type": "BoxCollider"})
        intact.append({"name": part.name, "tag": "break", "position": _vec(part.center),
                       "scale": _vec(scale), "components": components})
    intact.extend(extra_intact)
    if glass:
        intact.append(_cracks(parts[0]))  # shown on the pane, and gone with it
    obj = {"name": name, "tag": "break", "position": _vec(position)}
    if rotation:
        obj["rotation"] = _vec(rotation)
    obj["components"] = [
        {"type": "BoxCollider", "isTrigger": True, "center": _vec(center), "size": _vec(size)},
        reaction,
    ]
    # Once the pieces are out, the hit volume has nothing left to break: switched off, it stops counting
    # the loose pieces that tumble through it.
    children = [{"name": "Intact", "children": intact},
                {"name": "Pieces", "active": False,
                 "components": [{"type": "OnEnableDisableBoxCollider",
                                 "col": {"ref": "..", "component": "BoxCollider"}}],
                 "children": _pieces(parts, center, rng, burst, lift, density, spin, gap) + list(on_break)}]
    obj["children"] = children
    return obj


def breakaway(name, position, parts, *, seed=None, burst=2.5, lift=2.0, density=0.5, spin=4.0, gap=0.04):
    """A model with no hit volume of its own that a structure swaps for pieces when it breaks (its `more`):
    `Intact`, with solid parts tagged "break", and `Pieces`, inactive."""
    rng = random.Random(seed if seed is not None else name)
    lo, hi = _bounds(parts)
    center = [(lo[i] + hi[i]) / 2 for i in range(3)]
    intact = []
    for part in parts:
        components = [{"type": "MeshRenderer", "mesh": part.mesh, "color": _vec(part.color)}]
        if part.collider:
            components.append({"type": "BoxCollider"})
        intact.append({"name": part.name, "tag": "break", "position": _vec(part.center),
                       "scale": _vec(part.size), "components": components})
    return {"name": name, "position": _vec(position),
            "children": [{"name": "Intact", "children": intact},
                         {"name": "Pieces", "active": False,
                          "children": _pieces(parts, center, rng, burst, lift, density, spin, gap)}]}


def rubble(name, position, size, color, grid, *, seed=None, density=0.5, burst=0.5, lift=0.0, spin=1.5):
    """Loose debris in the shape of a box, cut into a grid: what an upper floor becomes when it falls."""
    rng = random.Random(seed if seed is not None else name)
    return {"name": name, "active": False, "position": _vec(position),
            "children": _pieces([Part("Slab", [0, 0, 0], size, color, grid)], [0, 0, 0], rng, burst, lift,
                                density, spin, 0.04)}


def piece_count(obj):
    """How many loose pieces a structure made by `structure` has."""
    for child in obj["children"]:
        if child["name"] == "Pieces":
            return len(child["children"])
    return 0


# ---- shapes the environments share ------------------------------------------------------------------------

def wall(name, position, size, color, grid, **kw):
    """A wall of bricks: one block cut into a grid."""
    return structure(name, position, [Part("Brick", [0, 0, 0], size, color, grid)], **kw)


def pane(name, position, size, color=(0.6, 0.8, 0.92, 0.32), grid=(1, 5, 5), frame=None, **kw):
    """A glass pane (thin along x or z) that cracks before it breaks; a frame, if given, breaks with it."""
    parts = [Part("Glass", [0, 0, 0], size, color, grid)]
    if frame:
        parts += frame
    kw.setdefault("cue", 3)
    kw.setdefault("health", 40)
    kw.setdefault("burst", 2.5)
    return structure(name, position, parts, glass=True, **kw)


def table(name, position, top, height, color, leg_color, top_grid=(4, 1, 4), leg=0.12, **kw):
    """A desk: a top of size `top` (x, y, z) on four legs, standing on y = 0 of its position."""
    tx, ty, tz = top
    parts = [Part("Top", [0, height - ty / 2, 0], [tx, ty, tz], color, top_grid)]
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(Part(f"Leg{i + 1}", [sx * (tx / 2 - leg), (height - ty) / 2, sz * (tz / 2 - leg)],
                          [leg, height - ty, leg], leg_color))
    kw.setdefault("health", 60)
    return structure(name, position, parts, **kw)
