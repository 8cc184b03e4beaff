#!/usr/bin/env python3
"""Checks that no two loose pieces of one breakable start inside each other.

A structure's pieces wait under its "Pieces" object until the break switches them on; two of them that
start overlapping are shoved apart by the solver with a jolt. For every "Pieces" object of every scene in
data/scenes/, each pair of its pieces' colliders (a box, or the hull of a wedge or a cylinder, as the
physics builds them, oriented) may overlap by at most TOLERANCE metres along every axis that could part
them.

  tools/check_piece_overlap.py        exit 1 and list the pairs that overlap deeper
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "data" / "scenes"
TOLERANCE = 0.005
HULL_MARGIN = 0.01  # a hull collider's margin lies outside its points
ROUND_SIDES = 16

# The points of each mesh a piece collides as, at a scale of 1.
_BOX = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
_WEDGE = [(x, y, z) for x, y in ((-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5)) for z in (-0.5, 0.5)]
_ROUND = [(0.5 * math.cos(2 * math.pi * k / ROUND_SIDES), y, 0.5 * math.sin(2 * math.pi * k / ROUND_SIDES))
          for k in range(ROUND_SIDES) for y in (-1.0, 1.0)]


def _rotation(degrees):
    """The matrix of Euler angles [x, y, z] as the scene reads them: yaw about y, pitch about x, roll about z."""
    px, py, pz = (math.radians(a) for a in degrees)
    cx, sx, cy, sy, cz, sz = math.cos(px), math.sin(px), math.cos(py), math.sin(py), math.cos(pz), math.sin(pz)
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    mul = lambda a, b: [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(mul(ry, rx), rz)


def _sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def _cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Shape:
    """A piece's collider in its group's space: its points, the directions of its faces and edges, and
    the margin around it."""

    def __init__(self, name, points, faces, edges, margin):
        self.name, self.points, self.faces, self.edges, self.margin = name, points, faces, edges, margin
        self.lo = [min(p[i] for p in points) - margin for i in range(3)]
        self.hi = [max(p[i] for p in points) + margin for i in range(3)]

    def extent(self, axis):
        values = [_dot(p, axis) for p in self.points]
        return min(values) - self.margin, max(values) + self.margin


def shape_of(piece):
    """The collider of a piece object, or None if it has no solid one."""
    components = {c["type"]: c for c in piece.get("components", [])}
    solid = lambda c: c if c and not c.get("isTrigger") else None
    box, mesh = solid(components.get("BoxCollider")), solid(components.get("MeshCollider"))
    if box:
        size, center = box.get("size", [1, 1, 1]), box.get("center", [0, 0, 0])
        local, margin = [[center[i] + p[i] * size[i] for i in range(3)] for p in _BOX], 0.0
        faces, edges = [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    elif mesh and mesh.get("mesh") == "wedge":
        local, margin = [list(p) for p in _WEDGE], HULL_MARGIN
        faces = [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 0]]
        edges = [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, -1, 0]]
    elif mesh and mesh.get("mesh") == "cylinder":
        local, margin = [list(p) for p in _ROUND], 0.0
        rims = [[math.cos(2 * math.pi * (k + 0.5) / ROUND_SIDES), 0, math.sin(2 * math.pi * (k + 0.5) / ROUND_SIDES)]
                for k in range(ROUND_SIDES)]
        faces, edges = [[0, 1, 0]] + rims, [[0, 1, 0]] + [_cross(r, [0, 1, 0]) for r in rims]
    elif box is None and mesh is None:
        return None
    else:
        raise ValueError(f"{piece['name']}: no known collider shape")
    scale = piece.get("scale", [1, 1, 1])
    r = _rotation(piece.get("rotation", [0, 0, 0]))
    at = piece.get("position", [0, 0, 0])
    turn = lambda v: [_dot(r[i], v) for i in range(3)]
    points = [[at[i] + q[i] for i in range(3)] for q in (turn([p[j] * scale[j] for j in range(3)]) for p in local)]
    # Directions bend with a non-uniform scale: a face's normal by the inverse scale, an edge by the scale.
    faces = [turn([f[j] / scale[j] for j in range(3)]) for f in faces]
    edges = [turn([e[j] * scale[j] for j in range(3)]) for e in edges]
    return Shape(piece["name"], points, faces, edges, margin)


def depth(a, b):
    """How far two convex shapes overlap: the least overlap of their extents along the axes that could
    part them (their faces' normals and the cross products of their edges); 0 when they are apart."""
    for i in range(3):
        if a.hi[i] <= b.lo[i] or b.hi[i] <= a.lo[i]:
            return 0.0
    axes = a.faces + b.faces + [_cross(e, f) for e in a.edges for f in b.edges]
    least = math.inf
    for axis in axes:
        length = math.sqrt(_dot(axis, axis))
        if length < 1e-9:
            continue
        axis = [c / length for c in axis]
        (alo, ahi), (blo, bhi) = a.extent(axis), b.extent(axis)
        least = min(least, min(ahi, bhi) - max(alo, blo))
        if least <= 0:
            return 0.0
    return least


def overlaps(pieces):
    """The pairs of pieces (objects of one group) whose colliders overlap by more than TOLERANCE."""
    shapes = [s for s in (shape_of(p) for p in pieces) if s]
    shapes.sort(key=lambda s: s.lo[0])
    found = []
    for i, a in enumerate(shapes):
        for b in shapes[i + 1:]:
            if b.lo[0] >= a.hi[0]:
                break
            d = depth(a, b)
            if d > TOLERANCE:
                found.append((a.name, b.name, d))
    return found


def groups(obj, path=""):
    """Every "Pieces" object under `obj`, with its path."""
    here = f"{path}/{obj.get('name', '?')}"
    if obj.get("name") == "Pieces":
        yield here, obj.get("children", [])
    for child in obj.get("children", []):
        yield from groups(child, here)


def main():
    failures = 0
    for scene in sorted(SCENES.glob("*.scene.json")):
        data = json.loads(scene.read_text())
        for root in data.get("objects", []) + data.get("templates", []):
            for path, pieces in groups(root):
                for a, b, d in overlaps(pieces):
                    failures += 1
                    print(f"{scene.name}: {path}: {a} and {b} overlap by {d:.3f} m")
    if failures:
        print(f"{failures} pairs of pieces start inside each other (deeper than {TOLERANCE} m)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
