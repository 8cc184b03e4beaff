#include "host/physics/polytope.h"

#include <algorithm>
#include <cmath>

namespace host::bullet {

namespace {

constexpr int kPolytopeHullTag = 0x50594c48; // a shape's user index: a PolytopeHullShape

// Faces are planes every point lies on or under; points this near a plane are on it.
constexpr btScalar kOnPlane = 1e-5f;

// A hull that carries its polytope.
class PolytopeHullShape final : public btConvexHullShape {
  public:
    explicit PolytopeHullShape(const Polytope& polytope) : polytope_(polytope) {
        setUserIndex(kPolytopeHullTag);
    }
    [[nodiscard]] const Polytope& polytope() const { return polytope_; }

  private:
    Polytope polytope_;
};

struct Plane {
    btVector3 normal;
    btScalar offset;
};

bool samePlane(const Plane& a, const Plane& b) {
    return a.normal.dot(b.normal) > 1 - 1e-5f && std::abs(a.offset - b.offset) <= kOnPlane;
}

// The points of one face, counterclockwise about its normal as seen from outside.
int sortedCorners(std::span<const btVector3> points, const Plane& plane, std::array<std::uint8_t, 16>& out) {
    int count = 0;
    btVector3 mid(0, 0, 0);
    for (int i = 0; i < int(points.size()); ++i)
        if (std::abs(points[i].dot(plane.normal) - plane.offset) <= kOnPlane) {
            out[count++] = std::uint8_t(i);
            mid += points[i];
        }
    mid /= btScalar(count);
    const btVector3 u = (points[out[0]] - mid).normalized();
    const btVector3 v = plane.normal.cross(u);
    const auto angle = [&](std::uint8_t i) {
        const btVector3 d = points[i] - mid;
        return std::atan2(d.dot(v), d.dot(u));
    };
    std::sort(out.begin(), out.begin() + count,
              [&](std::uint8_t a, std::uint8_t b) { return angle(a) < angle(b); });
    return count;
}

} // namespace

std::optional<Polytope> polytopeOfPoints(std::span<const btVector3> points) {
    const int n = int(points.size());
    if (n < 4 || n > Polytope::kMaxVertices) return std::nullopt;
    Polytope p;
    p.vertexCount = std::uint8_t(n);
    for (int i = 0; i < n; ++i) {
        p.vertices[std::size_t(i)] = points[std::size_t(i)];
        p.centre += points[std::size_t(i)];
    }
    p.centre /= btScalar(n);

    // Every plane through three points with all points on or under it is a face's plane.
    std::array<Plane, Polytope::kMaxFaces> planes;
    int planeCount = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                btVector3 normal = (points[j] - points[i]).cross(points[k] - points[i]);
                if (normal.length2() < 1e-12f) continue;
                normal.normalize();
                for (const btScalar sign : {btScalar(1), btScalar(-1)}) {
                    const Plane plane{normal * sign, points[i].dot(normal * sign)};
                    const bool under = std::all_of(points.begin(), points.end(), [&](const btVector3& q) {
                        return q.dot(plane.normal) <= plane.offset + kOnPlane;
                    });
                    if (!under || std::any_of(planes.begin(), planes.begin() + planeCount,
                                              [&](const Plane& other) { return samePlane(other, plane); }))
                        continue;
                    if (planeCount == Polytope::kMaxFaces) return std::nullopt;
                    planes[std::size_t(planeCount++)] = plane;
                }
            }
    if (planeCount < 4) return std::nullopt;

    int used = 0;
    for (int f = 0; f < planeCount; ++f) {
        std::array<std::uint8_t, 16> corners;
        const int count = sortedCorners(points, planes[std::size_t(f)], corners);
        if (used + count > Polytope::kMaxLoop) return std::nullopt;
        p.faces[std::size_t(f)] = {planes[std::size_t(f)].normal, planes[std::size_t(f)].offset,
                                   std::uint8_t(used), std::uint8_t(count)};
        std::copy(corners.begin(), corners.begin() + count, p.loop.begin() + used);
        used += count;
    }
    p.faceCount = std::uint8_t(planeCount);

    // Each edge of a face's loop, once: the face it is counterclockwise in is on its left.
    for (int f = 0; f < planeCount; ++f) {
        const Polytope::Face& face = p.faces[std::size_t(f)];
        for (int c = 0; c < face.count; ++c) {
            const std::uint8_t from = p.loop[std::size_t(face.first + c)];
            const std::uint8_t to = p.loop[std::size_t(face.first + (c + 1) % face.count)];
            if (from > to) continue; // met again from the face on its other side
            int other = -1;
            for (int g = 0; g < planeCount && other < 0; ++g) {
                const Polytope::Face& h = p.faces[std::size_t(g)];
                for (int d = 0; d < h.count; ++d)
                    if (g != f && p.loop[std::size_t(h.first + d)] == to &&
                        p.loop[std::size_t(h.first + (d + 1) % h.count)] == from)
                        other = g;
            }
            if (other < 0 || p.edgeCount == Polytope::kMaxEdges) return std::nullopt;
            // Going from → to counterclockwise about f's normal, f is on the left seen from outside.
            const btVector3 along = p.vertices[to] - p.vertices[from];
            int direction = 0;
            while (direction < p.directionCount &&
                   p.directions[std::size_t(direction)].cross(along).length2() >
                       1e-8f * p.directions[std::size_t(direction)].length2() * along.length2())
                ++direction;
            if (direction == p.directionCount) p.directions[p.directionCount++] = along;
            p.edges[p.edgeCount++] = {from, to, std::uint8_t(f), std::uint8_t(other),
                                      std::uint8_t(direction)};
        }
    }
    return p;
}

namespace {

// Writes `unit` stretched by `scale` over `p`, which holds unit's faces and edges already: the corners, the
// centre, the edge directions and the planes' offsets, from the normals `p` has.
void stretchOver(Polytope& p, const Polytope& unit, const btVector3& scale) {
    for (int i = 0; i < p.vertexCount; ++i)
        p.vertices[std::size_t(i)] = unit.vertices[std::size_t(i)] * scale;
    p.centre = unit.centre * scale;
    for (int d = 0; d < p.directionCount; ++d)
        p.directions[std::size_t(d)] = unit.directions[std::size_t(d)] * scale;
    for (int f = 0; f < p.faceCount; ++f) {
        Polytope::Face& face = p.faces[std::size_t(f)];
        face.offset = face.normal.dot(p.vertices[p.loop[face.first]]);
    }
}

const Polytope& unitBox() {
    static const Polytope unit = [] {
        std::array<btVector3, 8> corners;
        for (int i = 0; i < 8; ++i)
            corners[std::size_t(i)] = btVector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Polytope p = *polytopeOfPoints(corners);
        p.box = true;
        return p;
    }();
    return unit;
}

} // namespace

Polytope scaled(const Polytope& unit, const btVector3& scale) {
    Polytope p = unit;
    // A plane's normal is stretched by the inverse scale.
    const btVector3 inverse(1 / scale.x(), 1 / scale.y(), 1 / scale.z());
    for (int f = 0; f < p.faceCount; ++f)
        p.faces[std::size_t(f)].normal = (unit.faces[std::size_t(f)].normal * inverse).normalized();
    stretchOver(p, unit, scale);
    return p;
}

// A box's face normals lie along its axes, which a stretch leaves as they are.
Polytope boxPolytope(const btVector3& half) {
    Polytope p = unitBox();
    stretchOver(p, unitBox(), half);
    return p;
}

bool hasPolytope(const btCollisionShape& shape) {
    return shape.getShapeType() == BOX_SHAPE_PROXYTYPE ||
           (shape.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE && shape.getUserIndex() == kPolytopeHullTag);
}

const Polytope* polytopeOf(const btCollisionShape& shape, Polytope& scratch) {
    if (!hasPolytope(shape)) return nullptr;
    if (shape.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE)
        return &static_cast<const PolytopeHullShape&>(shape).polytope();
    if (!scratch.box) scratch = unitBox(); // the box's faces and edges, once for a scratch
    stretchOver(scratch, unitBox(), static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
    return &scratch;
}

std::unique_ptr<btConvexHullShape> makeHullShape(std::span<const btVector3> points, const Polytope* unit,
                                                 const btVector3& scale, btScalar margin) {
    std::unique_ptr<btConvexHullShape> shape;
    if (unit) {
        Polytope polytope = scaled(*unit, scale);
        polytope.radius = margin;
        shape = std::make_unique<PolytopeHullShape>(polytope);
    } else {
        shape = std::make_unique<btConvexHullShape>();
    }
    for (const btVector3& p : points)
        shape->addPoint(p, false);
    shape->setLocalScaling(scale);
    shape->setMargin(margin);
    shape->recalcLocalAabb();
    return shape;
}

} // namespace host::bullet
