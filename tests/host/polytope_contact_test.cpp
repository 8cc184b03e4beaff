// The contact test for small convex polyhedra, against Bullet's own general convex test.

#include "host/mesh/primitive_meshes.h"
#include "host/physics/polytope.h"
#include "host/physics/polytope_contact.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace host::bullet {
namespace {

constexpr btScalar kMargin = 0.01f;
constexpr btScalar kReach = 0.02f; // how far apart points are still reported

std::vector<btVector3> pointsOf(MeshKind kind) {
    std::vector<btVector3> points;
    for (const Vector3& v : primitiveMesh(kind).points)
        points.emplace_back(v.x, v.y, v.z);
    return points;
}

// A shape as the game builds it, and its polytope.
struct Piece {
    std::unique_ptr<btConvexShape> shape;
    Polytope polytope;

    static Piece wedge(const btVector3& size) {
        static const std::vector<btVector3> points = pointsOf(MeshKind::Wedge);
        static const Polytope unit = *polytopeOfPoints(points);
        Piece p;
        p.shape = makeHullShape(points, &unit, size, kMargin);
        Polytope scratch;
        p.polytope = *polytopeOf(*p.shape, scratch);
        return p;
    }
    // Bullet rounds a box's corners by its margin in the general convex test; this one is sharp, as the
    // contact test takes it and as the box-box test does.
    static Piece box(const btVector3& size) {
        Piece p;
        p.shape = std::make_unique<btBoxShape>(size / 2);
        p.shape->setMargin(1e-4f);
        p.polytope = boxPolytope(size / 2);
        return p;
    }
};

btTransform pose(btVector3 at, btVector3 axis = {0, 1, 0}, btScalar angle = 0) {
    return btTransform(btQuaternion(axis.normalized(), angle), at);
}

btScalar deepest(const PolytopeContacts& c) {
    btScalar d = 1e9f;
    for (int i = 0; i < c.count; ++i)
        d = std::min(d, c.points[std::size_t(i)].distance);
    return d;
}

TEST(Polytope, MeshesHaveTheFacesAndEdgesOfTheirHulls) {
    struct Case {
        MeshKind kind;
        int vertices, faces, edges;
    };
    for (const Case& c : {Case{MeshKind::Box, 8, 6, 12}, Case{MeshKind::Wedge, 6, 5, 9}}) {
        SCOPED_TRACE(int(c.kind));
        const std::optional<Polytope> p = polytopeOfPoints(pointsOf(c.kind));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->vertexCount, c.vertices);
        EXPECT_EQ(p->faceCount, c.faces);
        EXPECT_EQ(p->edgeCount, c.edges);
        for (int e = 0; e < p->edgeCount; ++e) {
            const Polytope::Edge& edge = p->edges[std::size_t(e)];
            const btVector3 along = p->vertices[edge.to] - p->vertices[edge.from];
            const btVector3 cross = p->faces[edge.left].normal.cross(p->faces[edge.right].normal);
            EXPECT_GT(along.dot(cross), 0) << "edge " << e;
        }
        for (int f = 0; f < p->faceCount; ++f)
            for (const btVector3& v : p->points())
                EXPECT_LE(p->faces[std::size_t(f)].normal.dot(v), p->faces[std::size_t(f)].offset + 1e-5f);
    }
    EXPECT_FALSE(polytopeOfPoints(pointsOf(MeshKind::Sphere))); // too many points: Bullet's test
}

TEST(PolytopeContact, PatchesAndPointsOfRestingPieces) {
    // Each case: b is a 2 × 0.4 × 2 slab at the origin (top at y = 0.2) or a wedge; a lies on it.
    struct Case {
        std::string name;
        Piece a, b;
        btTransform poseA;
        int points;
        btScalar distance;
        btVector3 normal; // from b toward a
    };
    const btVector3 up(0, 1, 0);
    std::vector<Case> cases;
    // A wedge's flat side (y = -0.25 for a 0.5 tall wedge) 3 mm into the slab, margin included.
    cases.push_back({"wedge flat on a box", Piece::wedge({0.5f, 0.5f, 0.3f}), Piece::box({2, 0.4f, 2}),
                     pose({0.1f, 0.2f + 0.25f + kMargin - 0.003f, 0}), 4, -0.003f, up});
    // Turned over onto its slanted face: the face's plane passes through the wedge's centre.
    const btScalar lean = btScalar(-M_PI * 3 / 4); // the slanted face's normal (1, 1, 0) turned to point down
    cases.push_back({"wedge on its slanted face", Piece::wedge({0.4f, 0.4f, 0.3f}), Piece::box({2, 0.4f, 2}),
                     pose({0, 0.2f + kMargin + 0.002f, 0}, {0, 0, 1}, lean), 4, 0.002f, up});
    // A box across the slanted face of a wedge lying on the ground: normal along that face's normal.
    cases.push_back(
        {"box on a slanted face", Piece::box({0.2f, 0.2f, 0.2f}), Piece::wedge({1, 1, 1}),
         pose(btVector3(0.1f, -0.1f, 0) + btVector3(1, 1, 0).normalized() * (0.1f + kMargin - 0.004f),
              {0, 0, 1}, btScalar(M_PI / 4)),
         4, -0.004f, btVector3(1, 1, 0).normalized()});
    // A box turned 45° about x, its lowest edge along x across a wedge's ridge (the edge along z at
    // x = -0.2, y = 0.2 between the slanted face and the x = -0.2 face): one point, straight up.
    cases.push_back(
        {"edge across a ridge", Piece::box({0.2f, 0.2f, 0.2f}), Piece::wedge({0.4f, 0.4f, 0.6f}),
         pose({-0.2f, 0.2f + 0.1f * btScalar(M_SQRT2) + kMargin - 0.001f, 0}, {1, 0, 0}, btScalar(M_PI / 4)),
         1, -0.001f, up});
    cases.push_back({"apart beyond reach", Piece::wedge({0.5f, 0.5f, 0.3f}), Piece::box({2, 0.4f, 2}),
                     pose({0, 0.2f + 0.25f + kMargin + kReach + 0.01f, 0}), 0, 0, up});
    cases.push_back({"apart within reach", Piece::wedge({0.5f, 0.5f, 0.3f}), Piece::box({2, 0.4f, 2}),
                     pose({0, 0.2f + 0.25f + kMargin + 0.01f, 0}), 4, 0.01f, up});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PolytopeContacts got =
            polytopeContacts(c.a.polytope, c.poseA, c.b.polytope, btTransform::getIdentity(), kReach);
        ASSERT_EQ(got.count, c.points);
        for (int i = 0; i < got.count; ++i) {
            const PolytopeContact& p = got.points[std::size_t(i)];
            EXPECT_NEAR(p.distance, c.distance, 1e-4f);
            EXPECT_GT(p.normalOnB.dot(c.normal), 0.9999f);
        }
    }
}

TEST(PolytopeContact, OverlapMatchesBulletsPenetrationDepth) {
    // Random overlapping pairs of wedges and boxes: the deepest point's depth is the depth Bullet's own
    // search finds, to within the 2 mm by which the test prefers a face to an edge pair.
    std::mt19937 rng(7);
    std::uniform_real_distribution<btScalar> size(0.05f, 0.8f), unit(-1, 1), angle(0, btScalar(2 * M_PI));
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const int kinds = round % 3; // wedge-wedge, wedge-box, box-wedge
        const btVector3 sa(size(rng), size(rng), size(rng)), sb(size(rng), size(rng), size(rng));
        Piece a = kinds == 2 ? Piece::box(sa) : Piece::wedge(sa);
        Piece b = kinds == 1 ? Piece::box(sb) : Piece::wedge(sb);
        const btVector3 axisA(unit(rng), unit(rng), unit(rng)), axisB(unit(rng), unit(rng), unit(rng));
        if (axisA.length2() < 1e-3f || axisB.length2() < 1e-3f) continue;
        const btScalar reach = 0.5f * (sa.length() + sb.length()) * 0.5f;
        const btTransform ta = pose(btVector3(unit(rng), unit(rng), unit(rng)) * reach, axisA, angle(rng));
        const btTransform tb = pose({0, 0, 0}, axisB, angle(rng));

        btGjkEpaSolver2::sResults theirs;
        if (!btGjkEpaSolver2::Penetration(a.shape.get(), ta, b.shape.get(), tb, btVector3(1, 0, 0), theirs))
            continue;
        const btScalar depth = theirs.distance;
        if (depth > -0.002f) continue; // grazing: Bullet's search reports these loosely
        const PolytopeContacts ours = polytopeContacts(a.polytope, ta, b.polytope, tb, kReach);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_GT(ours.count, 0);
        EXPECT_NEAR(deepest(ours), depth, 0.0025f);
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
} // namespace host::bullet
