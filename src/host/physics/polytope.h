#pragma once

// Private to src/host/physics (Bullet types). Small convex polyhedra (boxes and the hulls of a few points,
// such as wedges) with the faces and edges that a separating-axis contact test walks.

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace host::bullet {

struct Polytope {
    static constexpr int kMaxVertices = 16, kMaxFaces = 12, kMaxEdges = 28, kMaxLoop = 64;

    struct Face {
        btVector3 normal;          // outward, unit length
        btScalar offset;           // normal · p for every point p of the face
        std::uint8_t first, count; // the face's corners, counterclockwise seen from outside: loop[first...]
    };
    struct Edge {
        std::uint8_t from, to;    // vertices
        std::uint8_t left, right; // the faces on either side seen from outside: to - from ∥ left × right
        std::uint8_t direction;   // its place among the distinct directions
    };

    std::array<btVector3, kMaxVertices> vertices;
    std::array<Face, kMaxFaces> faces;
    std::array<Edge, kMaxEdges> edges;
    std::array<std::uint8_t, kMaxLoop> loop;
    std::array<btVector3, kMaxEdges> directions; // the edges' distinct directions, up to sign (not unit)
    std::uint8_t vertexCount = 0, faceCount = 0, edgeCount = 0, directionCount = 0;
    btScalar radius = 0;       // the shape's surface lies this far outside the polyhedron (a hull's margin)
    btVector3 centre{0, 0, 0}; // the mean of the vertices, inside
    bool box = false;          // a box's faces and edges, in the order boxPolytope makes them

    [[nodiscard]] std::span<const btVector3> points() const { return {vertices.data(), vertexCount}; }
};

/// The convex hull of a few points, with its faces merged where coplanar. Nothing when there are more
/// points, faces or edges than a Polytope holds, or the points span no volume.
[[nodiscard]] std::optional<Polytope> polytopeOfPoints(std::span<const btVector3> points);

/// The same polytope stretched along its own axes (a positive scale).
[[nodiscard]] Polytope scaled(const Polytope& unit, const btVector3& scale);

/// A box of these half extents about the origin.
[[nodiscard]] Polytope boxPolytope(const btVector3& half);

/// A shape's polytope, for the shapes that have one: boxes (worked out into `scratch`; a scratch that held a
/// box before keeps its faces and edges, and only the corners and planes are written) and hulls made by
/// makeHullShape with a polytope. Nothing for any other shape.
[[nodiscard]] const Polytope* polytopeOf(const btCollisionShape& shape, Polytope& scratch);
[[nodiscard]] bool hasPolytope(const btCollisionShape& shape);

/// The hull of `points` stretched by `scale` (positive), with `margin` around it. Given the points'
/// polytope (polytopeOfPoints), the shape carries it stretched alike, for the contact test in
/// polytope_contact.h.
[[nodiscard]] std::unique_ptr<btConvexHullShape> makeHullShape(std::span<const btVector3> points,
                                                               const Polytope* unit, const btVector3& scale,
                                                               btScalar margin);

} // namespace host::bullet
