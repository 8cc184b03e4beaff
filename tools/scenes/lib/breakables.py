"""Breakable structures for the scene scripts: an intact model that a hit swaps for loose pieces.

A structure is a root object tagged "break" whose trigger volume (a little larger than the model) counts
the hits of "break" and "break3" colliders (OnTriggerEnablePieces). Its children:
  Intact   the model: one child per part, each with a renderer and a solid collider tagged "break", so
           that taps and charges find it; switched off when the structure breaks
  Pieces   inactive until the break: every part cut into pieces shaped like what it is (planks, legs,
           rods, slabs, glass shards, chunks; see _cut), in the part's colours, each a debris rigid body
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
    """One box-shaped (or primitive-shaped) part of a model, in the structure's own space.

    grid: how finely it breaks along x, y and z (about that many pieces). cut: how it breaks, one of
    "planks", "legs", "rods", "slabs", "shards", "chunks", "sectors" or "blocks" (boxes in an uneven
    grid); None picks one by its shape (see _cut_of)."""

    def __init__(self, name, center, size, color, grid=(1, 1, 1), mesh="box", collider=True, cut=None):
        self.name, self.center, self.size, self.color = name, center, size, color
        self.grid, self.mesh, self.collider, self.cut = grid, mesh, collider, cut


def _bounds(parts):
    lo = [min(p.center[i] - p.size[i] / 2 for p in parts) for i in range(3)]
    hi = [max(p.center[i] + p.size[i] / 2 for p in parts) for i in range(3)]
    return lo, hi


def _shade(color, rng, spread):
    """The colour a little lighter or darker; alpha, if given, stays."""
    k = 1 + rng.uniform(-spread, spread)
    return [_r(min(c * k, 3.0)) for c in color[:3]] + [_r(a) for a in color[3:]]


# ---- how a part breaks --------------------------------------------------------------------------------------
#
# Every cut fills the part's own box (or, for a round part, the prism inscribed in it) with pieces whose
# bounding boxes stay inside it: boxes for planks, legs, rods and slabs, cylinders for round bars, wedges
# (half a box, on a right triangle) for glass shards and the sectors of round parts, chunks (a box with
# corners cut off) for solid blocks. Pieces of several sizes: every cut line is moved a little at random.

def _cut_of(part, glass):
    if part.cut:
        return part.cut
    sx, sy, sz = part.size
    if glass:
        return "shards"
    if part.mesh in ("cylinder", "capsule"):
        return "rods" if sy >= 3 * max(sx, sz) else "sectors"
    if part.mesh == "sphere":
        return "sectors"
    ordered = sorted(part.size)
    if sy >= 3 * max(sx, sz):
        return "legs"
    if ordered[1] <= 0.3 * ordered[2] and ordered[0] <= 0.3 * ordered[2]:
        return "rods"  # a rail or a beam lying along x or z
    if sy == ordered[0] and sy <= 0.3 * min(sx, sz):
        return "planks"
    if min(sx, sz) == ordered[0] and ordered[0] <= 0.3 * ordered[1]:
        return "slabs"
    return "chunks"


def _split(length, n, rng, spread=0.3):
    """n lengths that add up to `length`, each within `spread` of an even share."""
    if n <= 1:
        return [length]
    shares = [1 + rng.uniform(-spread, spread) for _ in range(n)]
    total = sum(shares)
    return [length * s / total for s in shares]


def _edges(lo, length, n, rng, spread=0.3):
    """The n + 1 cut positions of a span from `lo`, `length` long, cut n times unevenly."""
    out, at = [lo], lo
    for piece in _split(length, n, rng, spread):
        at += piece
        out.append(at)
    out[-1] = lo + length
    return out


def _euler(x_axis, y_axis, z_axis):
    """The Euler angles (degrees; yaw about y, then pitch about x, then roll about z, as the scene reads
    them) of the rotation whose columns are the three unit axes."""
    r = [[x_axis[i], y_axis[i], z_axis[i]] for i in range(3)]
    pitch = math.asin(max(-1.0, min(1.0, -r[1][2])))
    if abs(math.cos(pitch)) < 1e-6:
        yaw, roll = math.atan2(-r[2][0], r[0][0]), 0.0
    else:
        yaw, roll = math.atan2(r[0][2], r[2][2]), math.atan2(r[1][0], r[1][1])
    return [_r(math.degrees(a) % 360, 2) % 360 for a in (pitch, yaw, roll)]


def _sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def _length(v):
    return math.sqrt(sum(x * x for x in v))


def _cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


# How far a wedge is drawn in from each of its faces: its hull collider's margin lies outside its points,
# and two wedges that share a face (or a wedge and the box beside it) must not start inside each other.
_WEDGE_INSET = 0.009


def _wedge(right, leg1, leg2, thickness):
    """A wedge on the right triangle (right, leg1, leg2) of the plane it lies in, `thickness` through it:
    (centre, rotation, scale), drawn in by _WEDGE_INSET from all its faces: the triangle inset is a smaller
    copy of it with its right angle moved in along both legs."""
    u, v = _sub(leg1, right), _sub(leg2, right)
    lu, lv = _length(u), _length(v)
    x = [c / lu for c in u]
    y = [c / lv for c in v]
    z = _cross(x, y)
    d = _WEDGE_INSET
    k = max(0.5, 1 - d * (math.sqrt(1 / lu ** 2 + 1 / lv ** 2) + 1 / lu + 1 / lv))
    corner = [right[i] + d * (x[i] + y[i]) for i in range(3)]
    centre = [corner[i] + k * (u[i] + v[i]) / 2 for i in range(3)]
    return centre, _euler(x, y, z), [lu * k, lv * k, max(thickness - 2 * d, thickness * 0.9)]


# The rotations that leave a box's extents where they are: a chunk's cut corners show in four ways.
_FLIPS = [[0, 0, 0], [180, 0, 0], [0, 180, 0], [0, 0, 180]]


def _cells(part, rng, counts):
    """The part's box cut unevenly into counts[0] x counts[1] x counts[2] cells: (centre, size)."""
    lo = [part.center[i] - part.size[i] / 2 for i in range(3)]
    xs = _edges(lo[0], part.size[0], counts[0], rng)
    ys = _edges(lo[1], part.size[1], counts[1], rng)
    zs = _edges(lo[2], part.size[2], counts[2], rng)
    for ix in range(counts[0]):
        for iy in range(counts[1]):
            for iz in range(counts[2]):
                a = [xs[ix], ys[iy], zs[iz]]
                b = [xs[ix + 1], ys[iy + 1], zs[iz + 1]]
                yield [(a[i] + b[i]) / 2 for i in range(3)], [b[i] - a[i] for i in range(3)]


def _boxes_along(part, rng, axis, n, holes=()):
    """Cut along one axis only: legs, rods, rails. Where other parts run through it along that axis (a bar
    through its rails), it breaks there, and each stretch between them into its share of the n pieces."""
    lo, hi = _span(part, axis)
    spans = [(lo, hi)]
    for h_axis, h0, h1, _ in holes:
        if h_axis == axis:
            spans = [piece for a, b in spans for piece in _without(a, b, h0, h1)]
    out = []
    for a, b in spans:
        k = max(1, round(n * (b - a) / (hi - lo))) if len(spans) > 1 else n
        edges = _edges(a, b - a, k, rng)
        for i in range(k):
            c, s = list(part.center), list(part.size)
            c[axis], s[axis] = (edges[i] + edges[i + 1]) / 2, edges[i + 1] - edges[i]
            out.append((c, s))
    return out


def _cut(part, kind, rng, holes=()):
    """The pieces of one part: a list of (mesh, centre, rotation or None, scale). holes: where other parts
    run through this one (see _holes); a round part's layers leave them out, the rest is carved by _carve."""
    g = list(part.grid)
    sx, sy, sz = part.size
    if kind == "chunks":
        return [("chunk", c, rng.choice(_FLIPS), s) for c, s in _cells(part, rng, g)]
    if kind == "legs":
        n = g[1] if g[1] > 1 else (2 if sy > 0.6 else 1)
        mesh = "cylinder" if part.mesh == "cylinder" else "box"
        return [(mesh, c, None, s) for c, s in _boxes_along(part, rng, 1, n, holes)]
    if kind == "rods":
        if part.mesh == "cylinder":  # a round bar breaks into shorter bars
            return [("cylinder", c, None, s) for c, s in _boxes_along(part, rng, 1, max(g[1], 2), holes)]
        axis = 0 if sx >= sz else 2
        return [("box", c, None, s) for c, s in _boxes_along(part, rng, axis, max(g[axis], 2), holes)]
    if kind == "planks":
        # Boards along the longer side, of uneven widths, each broken once or twice along its length.
        along = 0 if sx >= sz else 2
        across = 2 - along
        strips = g[across] * 2 if g[along] >= 2 else g[across]
        pieces_along = max(1, g[along] // 2)
        lo = [part.center[i] - part.size[i] / 2 for i in range(3)]
        out = []
        ys = _edges(lo[1], sy, g[1], rng, 0.15)
        for iy in range(g[1]):
            cs = _edges(lo[across], part.size[across], strips, rng)
            for ic in range(strips):
                ls = _edges(lo[along], part.size[along], pieces_along, rng, 0.45)
                for il in range(pieces_along):
                    a, b = [0, 0, 0], [0, 0, 0]
                    a[1], b[1] = ys[iy], ys[iy + 1]
                    a[across], b[across] = cs[ic], cs[ic + 1]
                    a[along], b[along] = ls[il], ls[il + 1]
                    out.append(("box", [(a[i] + b[i]) / 2 for i in range(3)], None, [b[i] - a[i] for i in range(3)]))
        return out
    if kind == "slabs":
        # Courses of uneven height, each broken at its own places, as a wall breaks.
        thin = 0 if sx <= sz else 2
        wide = 2 - thin
        lo = [part.center[i] - part.size[i] / 2 for i in range(3)]
        out = []
        ys = _edges(lo[1], sy, g[1], rng)
        for iy in range(g[1]):
            ws = _edges(lo[wide], part.size[wide], g[wide], rng, 0.4)
            for iw in range(g[wide]):
                a, b = [0, 0, 0], [0, 0, 0]
                a[1], b[1] = ys[iy], ys[iy + 1]
                a[wide], b[wide] = ws[iw], ws[iw + 1]
                a[thin], b[thin] = lo[thin], lo[thin] + part.size[thin]
                out.append(("box", [(a[i] + b[i]) / 2 for i in range(3)], None, [b[i] - a[i] for i in range(3)]))
        return out
    if kind == "shards":
        # Glass: uneven cells, each split along one of its diagonals into two triangular shards.
        thin = min(range(3), key=lambda i: part.size[i])
        plane = [i for i in range(3) if i != thin]
        counts = [1, 1, 1]
        for i in plane:
            counts[i] = max(1, math.ceil(g[i] / math.sqrt(2)))
        out = []
        for c, s in _cells(part, rng, counts):
            u, v = plane
            corner = lambda du, dv: [c[i] + (du * s[i] / 2 if i == u else dv * s[i] / 2 if i == v else 0)
                                     for i in range(3)]
            if rng.random() < 0.5:
                halves = [(corner(-1, -1), corner(1, -1), corner(-1, 1)), (corner(1, 1), corner(-1, 1), corner(1, -1))]
            else:
                halves = [(corner(1, -1), corner(1, 1), corner(-1, -1)), (corner(-1, 1), corner(-1, -1), corner(1, 1))]
            for right, leg1, leg2 in halves:
                centre, rotation, scale = _wedge(right, leg1, leg2, s[thin])
                out.append(("wedge", centre, rotation, scale))
        return out
    if kind == "sectors":
        # A round part (its axis along y): layers of the prism inscribed in it, each cut like a pie, every
        # slice two wedges from the axis to the rim.
        n = 8 if max(sx, sz) >= 2 else 6
        rx, rz = sx / 2, sz / 2
        lo = part.center[1] - sy / 2
        sphere = part.mesh == "sphere"
        # A sphere's layers are even and one more than asked for: the two at its poles are left out.
        ys = _edges(lo, sy, g[1] + 2, rng, 0) if sphere else _edges(lo, sy, max(g[1], 1), rng, 0.2)
        layers = [(ys[i], ys[i + 1]) for i in range(len(ys) - 1)]
        for axis, h0, h1, _ in holes:
            if axis == 1:  # the layers stop where another part runs through this one
                layers = [piece for a, b in layers for piece in _without(a, b, h0, h1, _THIN_LAYER)]
        out = []
        turn = rng.uniform(0, 2 * math.pi)
        for y0, y1 in layers:
            k = 1.0
            if sphere:  # the layer's ring is where the sphere is narrowest across the layer
                h = max(abs(y0 - part.center[1]), abs(y1 - part.center[1])) / (sy / 2)
                k = math.sqrt(max(0.0, 1 - h * h))
                if k < 0.2:
                    continue
            mid = (y0 + y1) / 2
            centre = [part.center[0], mid, part.center[2]]
            for j in range(n):
                a0 = turn + 2 * math.pi * j / n
                a1 = a0 + 2 * math.pi / n
                am = (a0 + a1) / 2
                at = lambda a, f=1.0: [centre[0] + k * rx * f * math.cos(a), mid, centre[2] + k * rz * f * math.sin(a)]
                chord = at(am, math.cos(math.pi / n))
                for rim in (at(a0), at(a1)):
                    c, rotation, scale = _wedge(chord, centre, rim, y1 - y0)
                    out.append(("wedge", c, rotation, scale))
        return out
    return [("box", c, None, s) for c, s in _cells(part, rng, g)]


# ---- where parts cross ---------------------------------------------------------------------------------
#
# A model's parts may run through one another (a bar through its rail, a core through its rings): drawn
# whole, that does not show, but pieces cut from both would start inside each other and be shoved apart
# with a jolt. Of each two parts that cross, one gives way: its pieces are carved back from the other's box
# along one axis, the one where that costs the least of it (a bar loses the stretch inside its rail, not the
# rail a notch). A part wholly inside another leaves no pieces.

# Parts that overlap by no more than this do not cross: their pieces are made this much smaller anyway.
_GRAZE = 0.02
# Carved ends thinner than this are left out rather than flying off as slivers; a round part's layer is
# cut into broad wedges, which a thin layer would make into plates.
_SLIVER = 0.05
_THIN_LAYER = 0.2


def _span(part, i):
    return part.center[i] - part.size[i] / 2, part.center[i] + part.size[i] / 2


def _holes(parts):
    """For each part, the boxes of the parts it gives way to: a list of (axis, lo, hi, (box lo, box hi))."""
    holes = [[] for _ in parts]
    for a in range(len(parts)):
        for b in range(a + 1, len(parts)):
            spans = [(_span(parts[a], i), _span(parts[b], i)) for i in range(3)]
            shared = [(max(sa[0], sb[0]), min(sa[1], sb[1])) for sa, sb in spans]
            if any(hi - lo <= _GRAZE for lo, hi in shared):
                continue  # the gap left between pieces already parts them
            choices = []
            for loser, winner in ((a, b), (b, a)):
                for i in range(3):
                    mine = spans[i][0] if loser == a else spans[i][1]
                    if mine[0] >= shared[i][0] - 1e-6 and mine[1] <= shared[i][1] + 1e-6:
                        continue  # wholly inside the other along this axis: carving here takes all of it
                    cost = shared[i][1] - shared[i][0]
                    for j in range(3):
                        if j != i:
                            cost *= parts[loser].size[j]
                    choices.append((cost, loser, winner, i))
            box = ([lo for lo, _ in shared], [hi for _, hi in shared])
            if not choices:  # the two are the same box: the later gives way
                holes[b].append((None, 0, 0, box))
                continue
            _, loser, winner, axis = min(choices)
            holes[loser].append((axis, shared[axis][0], shared[axis][1], box))
    return holes


def _without(lo, hi, h0, h1, sliver=None):
    """The span lo..hi less h0..h1, without ends thinner than `sliver` (_SLIVER)."""
    sliver = _SLIVER if sliver is None else sliver
    kept = [(lo, min(hi, h0)), (max(lo, h1), hi)] if h0 < hi and h1 > lo else [(lo, hi)]
    return [(a, b) for a, b in kept if b - a >= sliver or (b - a > 0 and (a, b) == (lo, hi))]


def _carve(pieces, holes):
    """The pieces less the holes: an upright piece (its box along the axes) that reaches into a hole is cut
    back, or in two, along the hole's axis; a turned one that reaches into one is left out."""
    for axis, h0, h1, (blo, bhi) in holes:
        kept = []
        for mesh, c, rotation, s in pieces:
            lo = [c[i] - s[i] / 2 for i in range(3)]
            hi = [c[i] + s[i] / 2 for i in range(3)]
            if any(hi[i] <= blo[i] + 1e-6 or lo[i] >= bhi[i] - 1e-6 for i in range(3)):
                kept.append((mesh, c, rotation, s))
                continue
            if axis is None or (rotation is not None and rotation not in _FLIPS):
                continue
            for a, b in _without(lo[axis], hi[axis], h0, h1):
                c2, s2 = list(c), list(s)
                c2[axis], s2[axis] = (a + b) / 2, b - a
                kept.append((mesh, c2, rotation, s2))
        pieces = kept
    return pieces


# The volume of each piece mesh at a scale of 1 (the cylinder is two units tall).
_MESH_VOLUME = {"box": 1.0, "chunk": 0.92, "wedge": 0.5, "cylinder": math.pi / 2}


# Below this thickness a round bar collides as the box around it: it still lies where it is drawn, and a box
# meets other pieces far more cheaply than a cylinder does.
_THIN_BAR = 0.3


def _collider(mesh, size):
    """A piece's collider. A chunk (a box with three corners cut off) collides as its box, which it nearly
    fills, and so does a thin round bar; the simulation of a heap of thousands of pieces costs several times
    more where their shapes need the general convex test."""
    if mesh in ("box", "chunk"):
        return {"type": "BoxCollider", "friction": 0.7}
    if mesh == "cylinder" and max(size[0], size[2]) < _THIN_BAR:
        return {"type": "BoxCollider", "size": [1, 2, 1], "friction": 0.7}
    return {"type": "MeshCollider", "mesh": mesh, "friction": 0.7}


def _pieces(parts, center, rng, burst, lift, density, spin, gap, glass=False):
    pieces = []
    holes = _holes(parts)
    for index, part in enumerate(parts):
        kind = _cut_of(part, glass and index == 0)
        for mesh, c, rotation, size in _carve(_cut(part, kind, rng, holes[index]), holes[index]):
            if mesh in ("box", "chunk", "cylinder"):
                # A small gap between neighbours, so that no two pieces start inside each other.
                size = [max(s - gap, s * 0.97) for s in size]
            scale = [size[0], size[1] / 2, size[2]] if mesh == "cylinder" else size
            away = [c[i] - center[i] for i in range(3)]
            length = math.sqrt(sum(a * a for a in away)) or 1.0
            push = burst * rng.uniform(0.6, 1.2)
            velocity = [away[0] / length * push + rng.uniform(-0.5, 0.5),
                        max(away[1] / length * push, 0) + lift * rng.uniform(0.5, 1.0),
                        away[2] / length * push + rng.uniform(-0.5, 0.5)]
            mass = max(0.15, size[0] * size[1] * size[2] * _MESH_VOLUME["box" if mesh == "cylinder" else mesh] * density)
            collider = _collider(mesh, size)
            piece = {"name": f"{part.name}{len(pieces) + 1}", "tag": "Hit", "position": _vec(c)}
            if rotation:
                piece["rotation"] = rotation
            piece["scale"] = _vec(scale)
            piece["components"] = [
                {"type": "RigidBody", "mass": _r(mass), "isDebris": True, "angularDrag": 0.3,
                 "velocity": _vec(velocity),
                 "angularVelocity": _vec([rng.uniform(-spin, spin) for _ in range(3)])},
                collider,
                {"type": "MeshRenderer", "mesh": mesh, "color": _shade(part.color, rng, 0.08)},
            ]
            pieces.append(piece)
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
              burst=3.5, lift=3.0, density=0.5, spin=4.0, gap=0.02, margin=0.12, extra_intact=(),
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
                 "children": _pieces(parts, center, rng, burst, lift, density, spin, gap, glass) + list(on_break)}]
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
            "children": _pieces([Part("Slab", [0, 0, 0], size, color, grid, cut="blocks")], [0, 0, 0], rng, burst, lift,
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
