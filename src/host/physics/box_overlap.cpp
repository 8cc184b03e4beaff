#include "host/physics/box_overlap.h"

#include <algorithm>
#include <cmath>

namespace host::bullet {

namespace {

struct OrientedBox {
    btMatrix3x3 axes; // columns: the box's axes in world space
    btVector3 centre; // in world space
    btVector3 half;
    btScalar breaking; // how far from the shape Bullet keeps a contact point
};

bool judged(const btCollisionShape& shape) {
    return shape.isConvex() || shape.isCompound();
}

// The shape's own bounds: a box's and a hull's are kept by Bullet; those of others are cheap to ask for.
void localBounds(const btCollisionShape& shape, btVector3& lo, btVector3& hi) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        hi = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        lo = -hi;
    } else if (shape.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
        const auto& hull = static_cast<const btPolyhedralConvexAabbCachingShape&>(shape);
        hull.getNonvirtualAabb(btTransform::getIdentity(), lo, hi, hull.getMargin());
    } else {
        shape.getAabb(btTransform::getIdentity(), lo, hi);
    }
}

OrientedBox boxOf(const btCollisionObject& o) {
    btVector3 lo, hi;
    localBounds(*o.getCollisionShape(), lo, hi);
    const btVector3 centre = (lo + hi) * btScalar(0.5), half = (hi - lo) * btScalar(0.5);
    const btTransform& pose = o.getWorldTransform();
    // btCollisionShape::getContactBreakingThreshold: the default threshold times the shape's reach about
    // its origin, worked out here from the bounds at hand.
    return {pose.getBasis(), pose * centre, half,
            gContactBreakingThreshold * (centre.length() + half.length())};
}

} // namespace

bool orientedBoundsApart(const btCollisionObject& a, const btCollisionObject& b) {
    if (!judged(*a.getCollisionShape()) || !judged(*b.getCollisionShape())) return false;
    OrientedBox A = boxOf(a), B = boxOf(b);
    // A kept point goes once its two ends are farther apart than the threshold along the normal or across
    // it, so up to 1.42 times the threshold apart; twice the larger threshold of the two is beyond that.
    const btScalar grow = std::max(A.breaking, B.breaking);
    A.half += btVector3(grow, grow, grow);
    B.half += btVector3(grow, grow, grow);

    // The separating axis test of two boxes: the three face normals of each, then the nine cross products
    // of an edge of one with an edge of the other. r holds B's axes in A's frame, t the offset of the
    // centres in A's frame.
    const btMatrix3x3 r = A.axes.transposeTimes(B.axes);
    const btVector3 t = (B.centre - A.centre) * A.axes;
    // A little on every |r| keeps two nearly parallel edges, whose cross product is almost zero, from
    // showing a separation through rounding.
    constexpr btScalar kParallel = btScalar(1e-5);
    btMatrix3x3 absR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            absR[i][j] = std::abs(r[i][j]) + kParallel;
    const btVector3& ea = A.half;
    const btVector3& eb = B.half;
    for (int i = 0; i < 3; ++i) // A's faces
        if (std::abs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return true;
    for (int j = 0; j < 3; ++j) { // B's faces
        const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(along) > ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j])
            return true;
    }
    for (int i = 0; i < 3; ++i) { // an edge of A across an edge of B
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar distance = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const btScalar radiusA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const btScalar radiusB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (distance > radiusA + radiusB) return true;
        }
    }
    return false;
}

} // namespace host::bullet
