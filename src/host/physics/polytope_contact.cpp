#include "host/physics/polytope_contact.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace host::bullet {

namespace {

// An edge pair is taken as the axis only where it separates the shapes this much more than the best face:
// a face gives a whole patch, and with the choice flickering between steps a resting piece would rock.
constexpr btScalar kEdgeTolerance = 0.002f;
// Between the two shapes' best faces, the first shape's is kept unless the other's is this much better.
constexpr btScalar kFaceTolerance = 0.001f;

struct FaceQuery {
    int face = -1;
    btScalar separation = -std::numeric_limits<btScalar>::infinity();
};

struct EdgeQuery {
    btScalar separation = -std::numeric_limits<btScalar>::infinity();
    btVector3 axis{0, 0, 0}; // out of the first shape, in its frame
    btVector3 onFirst{0, 0, 0}, onSecond{0, 0, 0};
    bool found = false;
};

// Points side by side by coordinate, in blocks of four (the last block filled up with the first point), so
// that a projection runs four points at a time.
struct Lanes {
    static constexpr int kWidth = 4;
    alignas(16) std::array<btScalar, Polytope::kMaxVertices> x, y, z;
    int blocks = 0;

    Lanes(const btVector3* points, int count) : blocks((count + kWidth - 1) / kWidth) {
        for (int i = 0; i < blocks * kWidth; ++i) {
            const btVector3& p = points[i < count ? i : 0];
            x[std::size_t(i)] = p.x();
            y[std::size_t(i)] = p.y();
            z[std::size_t(i)] = p.z();
        }
    }
};
static_assert(Polytope::kMaxVertices % Lanes::kWidth == 0);

// The lowest and highest of the points along a direction.
inline void project(const Lanes& p, const btVector3& n, btScalar& lo, btScalar& hi) {
    const btScalar nx = n.x(), ny = n.y(), nz = n.z();
    btScalar low[Lanes::kWidth], high[Lanes::kWidth];
    for (int k = 0; k < Lanes::kWidth; ++k)
        low[k] = high[k] = nx * p.x[std::size_t(k)] + ny * p.y[std::size_t(k)] + nz * p.z[std::size_t(k)];
    for (int b = 1; b < p.blocks; ++b)
        for (int k = 0; k < Lanes::kWidth; ++k) {
            const std::size_t i = std::size_t(b * Lanes::kWidth + k);
            const btScalar d = nx * p.x[i] + ny * p.y[i] + nz * p.z[i];
            low[k] = low[k] < d ? low[k] : d;
            high[k] = high[k] > d ? high[k] : d;
        }
    const btScalar l01 = low[0] < low[1] ? low[0] : low[1], l23 = low[2] < low[3] ? low[2] : low[3];
    const btScalar h01 = high[0] > high[1] ? high[0] : high[1], h23 = high[2] > high[3] ? high[2] : high[3];
    lo = l01 < l23 ? l01 : l23;
    hi = h01 > h23 ? h01 : h23;
}

// The face of `p` whose plane the other shape's vertices (given in p's frame) lie farthest above.
FaceQuery bestFace(const Polytope& p, const Lanes& others) {
    FaceQuery best;
    for (int f = 0; f < p.faceCount; ++f) {
        const Polytope::Face& face = p.faces[std::size_t(f)];
        btScalar lowest, highest;
        project(others, face.normal, lowest, highest);
        if (lowest - face.offset > best.separation) best = {f, lowest - face.offset};
    }
    return best;
}

// The closest points of the segments p0p1 and q0q1.
void closestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                       btVector3& onP, btVector3& onQ) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r), c = d1.dot(r), b = d1.dot(d2);
    const btScalar denom = a * e - b * b;
    btScalar s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
    btScalar t = e > 1e-12f ? (b * s + f) / e : 0;
    if (t < 0 || t > 1) {
        t = std::clamp(t, btScalar(0), btScalar(1));
        s = a > 1e-12f ? std::clamp((b * t - c) / a, btScalar(0), btScalar(1)) : 0;
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

// The crossing of an edge direction of a (in its frame) with one of b (its vertices given in a's frame) along
// which the shapes are farthest apart, by projecting both onto it. Crossings of edges whose Gauss images do
// not meet are no face of the shapes' difference and never separate the shapes more than the real
// candidates do, so taking every pair of directions is exact; a box has three and a wedge four, where a
// test over edge pairs would walk a hundred. Then the two edges along those directions that meet there.
EdgeQuery bestEdges(const Polytope& a, const Lanes& aLanes, const Polytope& b, const btVector3* bVertices,
                    const Lanes& bLanes, const btMatrix3x3& bBasis) {
    EdgeQuery best;
    int bestA = -1, bestB = -1;
    for (int db = 0; db < b.directionCount; ++db) {
        const btVector3 dirB = bBasis * b.directions[std::size_t(db)];
        for (int da = 0; da < a.directionCount; ++da) {
            const btVector3& dirA = a.directions[std::size_t(da)];
            btVector3 n = dirA.cross(dirB);
            const btScalar length2 = n.length2();
            if (length2 < 1e-10f * dirA.length2() * dirB.length2()) continue; // parallel: a face covers it
            n /= std::sqrt(length2);
            btScalar loA, hiA, loB, hiB;
            project(aLanes, n, loA, hiA);
            project(bLanes, n, loB, hiB);
            const btScalar ahead = loB - hiA, behind = loA - hiB; // b beyond a along n, or along -n
            const btScalar separation = std::max(ahead, behind);
            if (separation > best.separation) {
                best.separation = separation;
                best.axis = ahead >= behind ? n : -n;
                best.found = true;
                bestA = da;
                bestB = db;
            }
        }
    }
    if (!best.found) return best;
    // The edge of a foremost along the axis, and the edge of b hindmost, in the directions found.
    int ea = -1, eb = -1;
    btScalar far = -std::numeric_limits<btScalar>::infinity(),
             near = std::numeric_limits<btScalar>::infinity();
    for (int i = 0; i < a.edgeCount; ++i) {
        const Polytope::Edge& e = a.edges[std::size_t(i)];
        if (e.direction != bestA) continue;
        if (const btScalar d = best.axis.dot(a.vertices[e.from] + a.vertices[e.to]); d > far) {
            far = d;
            ea = i;
        }
    }
    for (int j = 0; j < b.edgeCount; ++j) {
        const Polytope::Edge& e = b.edges[std::size_t(j)];
        if (e.direction != bestB) continue;
        if (const btScalar d = best.axis.dot(bVertices[e.from] + bVertices[e.to]); d < near) {
            near = d;
            eb = j;
        }
    }
    const Polytope::Edge& e = a.edges[std::size_t(ea)];
    const Polytope::Edge& f = b.edges[std::size_t(eb)];
    closestOnSegments(a.vertices[e.from], a.vertices[e.to], bVertices[f.from], bVertices[f.to], best.onFirst,
                      best.onSecond);
    return best;
}

struct Clipped {
    std::array<btVector3, 24> points;
    int count = 0;
};

// The incident face (vertices in the reference frame) cut to the prism over the reference face.
Clipped clipToFace(const Polytope& ref, int face, const btVector3* incident, const Polytope& inc,
                   int incFace) {
    Clipped polygon;
    const Polytope::Face& in = inc.faces[std::size_t(incFace)];
    for (int c = 0; c < in.count; ++c)
        polygon.points[std::size_t(polygon.count++)] = incident[inc.loop[std::size_t(in.first + c)]];
    const Polytope::Face& f = ref.faces[std::size_t(face)];
    for (int c = 0; c < f.count && polygon.count > 0; ++c) {
        const btVector3& e0 = ref.vertices[ref.loop[std::size_t(f.first + c)]];
        const btVector3& e1 = ref.vertices[ref.loop[std::size_t(f.first + (c + 1) % f.count)]];
        const btVector3 side = (e1 - e0).cross(f.normal); // out of the face, across this edge
        Clipped kept;
        for (int i = 0; i < polygon.count; ++i) {
            const btVector3& p = polygon.points[std::size_t(i)];
            const btVector3& q = polygon.points[std::size_t((i + 1) % polygon.count)];
            const btScalar dp = side.dot(p - e0), dq = side.dot(q - e0);
            if (dp <= 0) kept.points[std::size_t(kept.count++)] = p;
            if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0))
                kept.points[std::size_t(kept.count++)] = p + (q - p) * (dp / (dp - dq));
            if (kept.count + 2 > int(kept.points.size())) break;
        }
        polygon = kept;
    }
    return polygon;
}

// Keeps four of the points: the deepest, the one farthest from it, and the two that span the largest
// area with those on either side.
void reduce(PolytopeContact* points, int& count, const btVector3& normal) {
    if (count <= 4) return;
    const auto deepest = std::min_element(
        points, points + count, [](const auto& x, const auto& y) { return x.distance < y.distance; });
    std::swap(points[0], *deepest);
    const btVector3 p0 = points[0].pointOnB;
    const auto farthest = std::max_element(points + 1, points + count, [&](const auto& x, const auto& y) {
        return (x.pointOnB - p0).length2() < (y.pointOnB - p0).length2();
    });
    std::swap(points[1], *farthest);
    const btVector3 p1 = points[1].pointOnB;
    const auto area = [&](const PolytopeContact& x) { return (p1 - p0).cross(x.pointOnB - p0).dot(normal); };
    const auto widest = std::max_element(points + 2, points + count,
                                         [&](const auto& x, const auto& y) { return area(x) < area(y); });
    std::swap(points[2], *widest);
    const auto across = std::min_element(points + 3, points + count,
                                         [&](const auto& x, const auto& y) { return area(x) < area(y); });
    std::swap(points[3], *across);
    count = 4;
}

// The face of `p` most against `direction` (in p's frame).
int mostAgainst(const Polytope& p, const btVector3& direction) {
    int best = 0;
    btScalar lowest = std::numeric_limits<btScalar>::infinity();
    for (int f = 0; f < p.faceCount; ++f)
        if (const btScalar d = p.faces[std::size_t(f)].normal.dot(direction); d < lowest) {
            lowest = d;
            best = f;
        }
    return best;
}

// Contacts on the reference face `face` of `ref`, with `inc`'s vertices given in ref's frame and
// `incBasis` turning inc's directions into ref's frame. `refIsA` says which of the pair ref is, for the
// sense of the normal Bullet wants (from b toward a).
void faceContacts(const Polytope& ref, const btTransform& refPose, int face, const Polytope& inc,
                  const btVector3* incVertices, const btMatrix3x3& incBasis, bool refIsA,
                  btScalar maxDistance, PolytopeContacts& out) {
    const Polytope::Face& f = ref.faces[std::size_t(face)];
    const int incFace = mostAgainst(inc, f.normal * incBasis); // the normal in inc's frame
    const Clipped clipped = clipToFace(ref, face, incVertices, inc, incFace);
    const btScalar radii = ref.radius + inc.radius;
    const btVector3 worldNormal = refPose.getBasis() * f.normal; // out of ref
    const btVector3 normalOnB = refIsA ? -worldNormal : worldNormal;

    std::array<PolytopeContact, 24> found;
    int count = 0;
    const auto add = [&](const btVector3& p) {
        const btScalar height = f.normal.dot(p) - f.offset;
        const btScalar distance = height - radii;
        if (distance > maxDistance) return;
        // On b's surface: an incident vertex moved toward ref by its radius, or a point of ref's face.
        const btVector3 onB = refIsA ? p - f.normal * inc.radius : p - f.normal * (height - ref.radius);
        found[std::size_t(count++)] = {normalOnB, refPose * onB, distance};
    };
    for (int i = 0; i < clipped.count; ++i)
        add(clipped.points[std::size_t(i)]);
    if (count == 0 && clipped.count == 0) {
        // Nothing of the incident face lies over the reference face (a corner at its rim): the deepest
        // vertex stands for the contact.
        int deepest = 0;
        for (int i = 1; i < inc.vertexCount; ++i)
            if (f.normal.dot(incVertices[i]) < f.normal.dot(incVertices[deepest])) deepest = i;
        add(incVertices[deepest]);
    }
    reduce(found.data(), count, normalOnB);
    for (int i = 0; i < count; ++i)
        out.points[std::size_t(out.count++)] = found[std::size_t(i)];
}

} // namespace

PolytopeContacts polytopeContacts(const Polytope& a, const btTransform& poseA, const Polytope& b,
                                  const btTransform& poseB, btScalar maxDistance) {
    PolytopeContacts out;
    const btTransform bInA = poseA.inverseTimes(poseB), aInB = poseB.inverseTimes(poseA);
    std::array<btVector3, Polytope::kMaxVertices> bVertices, aVertices;
    for (int i = 0; i < b.vertexCount; ++i)
        bVertices[std::size_t(i)] = bInA * b.vertices[std::size_t(i)];
    const btScalar radii = a.radius + b.radius;
    const Lanes bLanes(bVertices.data(), b.vertexCount);
    const FaceQuery faceA = bestFace(a, bLanes);
    if (faceA.separation - radii > maxDistance) return out;
    for (int i = 0; i < a.vertexCount; ++i)
        aVertices[std::size_t(i)] = aInB * a.vertices[std::size_t(i)];
    const FaceQuery faceB = bestFace(b, Lanes(aVertices.data(), a.vertexCount));
    if (faceB.separation - radii > maxDistance) return out;

    const EdgeQuery edges =
        bestEdges(a, Lanes(a.vertices.data(), a.vertexCount), b, bVertices.data(), bLanes, bInA.getBasis());
    if (edges.found && edges.separation - radii > maxDistance) return out;

    const btScalar faceBest = std::max(faceA.separation, faceB.separation);
    if (edges.found && edges.separation > faceBest + kEdgeTolerance) {
        const btVector3 normal = poseA.getBasis() * edges.axis; // out of a
        out.points[0] = {-normal, poseA * (edges.onSecond - edges.axis * b.radius), edges.separation - radii};
        out.count = 1;
    } else if (faceB.separation > faceA.separation + kFaceTolerance) {
        faceContacts(b, poseB, faceB.face, a, aVertices.data(), aInB.getBasis(), false, maxDistance, out);
    } else {
        faceContacts(a, poseA, faceA.face, b, bVertices.data(), bInA.getBasis(), true, maxDistance, out);
    }
    return out;
}

// ---- the algorithm ----------------------------------------------------------------------------------------

namespace {

class PolytopeAlgorithm final : public btActivatingCollisionAlgorithm {
  public:
    PolytopeAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
                      const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(info, a, b) {
        if (m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject()))
            manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    }
    PolytopeAlgorithm(const PolytopeAlgorithm&) = delete;
    PolytopeAlgorithm& operator=(const PolytopeAlgorithm&) = delete;
    ~PolytopeAlgorithm() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        if (!manifold_) return;
        result->setPersistentManifold(manifold_);
        // Boxes are worked out in scratch polytopes that keep a box's faces and edges from call to call.
        static thread_local Polytope scratchA, scratchB;
        const Polytope* pa = polytopeOf(*a->getCollisionShape(), scratchA);
        const Polytope* pb = polytopeOf(*b->getCollisionShape(), scratchB);
        if (pa && pb) {
            const PolytopeContacts contacts =
                polytopeContacts(*pa, a->getWorldTransform(), *pb, b->getWorldTransform(),
                                 manifold_->getContactBreakingThreshold());
            for (int i = 0; i < contacts.count; ++i) {
                const PolytopeContact& c = contacts.points[std::size_t(i)];
                result->addContactPoint(c.normalOnB, c.pointOnB, c.distance);
            }
        }
        // Points kept from earlier steps move with the shapes, and go once they part or slide away.
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1; // continuous collision is the sweep's business, as for boxes
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

  private:
    btPersistentManifold* manifold_ = nullptr;
};

} // namespace

btCollisionAlgorithm*
PolytopeAlgorithms::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                         const btCollisionObjectWrapper* a,
                                                         const btCollisionObjectWrapper* b) {
    if (!hasPolytope(*a->getCollisionShape()) || !hasPolytope(*b->getCollisionShape()))
        return fallback->CreateCollisionAlgorithm(info, a, b);
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(PolytopeAlgorithm));
    return new (memory) PolytopeAlgorithm(info, a, b);
}

PolytopeAlgorithms::PolytopeAlgorithms(btCollisionConfiguration& configuration) {
    hullHull_.fallback = configuration.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                                                       CONVEX_HULL_SHAPE_PROXYTYPE);
    hullBox_.fallback =
        configuration.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    boxHull_.fallback =
        configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE);
}

void PolytopeAlgorithms::registerWith(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE,
                                           &hullHull_);
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &hullBox_);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, &boxHull_);
}

} // namespace host::bullet
