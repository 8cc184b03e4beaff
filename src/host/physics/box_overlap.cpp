#include "host/physics/box_overlap.h"

#include <algorithm>
#include <cmath>

namespace host::bullet {

namespace {

using Box = OrientedBounds::Box;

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

Box boxOf(const btCollisionObject& o) {
    Box box{};
    const btCollisionShape& shape = *o.getCollisionShape();
    if (!judged(shape)) {
        box.breaking = -1;
        return box;
    }
    btVector3 lo, hi;
    localBounds(shape, lo, hi);
    const btVector3 centre = (lo + hi) * btScalar(0.5), half = (hi - lo) * btScalar(0.5);
    const btTransform& pose = o.getWorldTransform();
    const btVector3 at = pose * centre;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            box.axes[i][k] = pose.getBasis()[k][i];
        box.centre[i] = at[i];
        box.half[i] = half[i];
    }
    // btCollisionShape::getContactBreakingThreshold: the default threshold times the shape's reach about
    // its origin, worked out here from the bounds at hand.
    box.breaking = gContactBreakingThreshold * (centre.length() + half.length());
    return box;
}

btScalar dot(const btScalar (&x)[3], const btScalar (&y)[3]) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
}

bool apart(const Box& A, const Box& B) {
    if (A.breaking < 0 || B.breaking < 0) return false;
    // A kept point goes once its two ends are farther apart than the threshold along the normal or across
    // it, so up to 1.42 times the threshold apart; twice the larger threshold of the two is beyond that.
    const btScalar grow = std::max(A.breaking, B.breaking);
    const btScalar ea[3] = {A.half[0] + grow, A.half[1] + grow, A.half[2] + grow};
    const btScalar eb[3] = {B.half[0] + grow, B.half[1] + grow, B.half[2] + grow};

    // The separating axis test of two boxes: the three face normals of each, then the nine cross products
    // of an edge of one with an edge of the other. r holds B's axes in A's frame, t the offset of the
    // centres in A's frame.
    const btScalar d[3] = {B.centre[0] - A.centre[0], B.centre[1] - A.centre[1], B.centre[2] - A.centre[2]};
    btScalar r[3][3], absR[3][3], t[3];
    // A little on every |r| keeps two nearly parallel edges, whose cross product is almost zero, from
    // showing a separation through rounding.
    constexpr btScalar kParallel = btScalar(1e-5);
    for (int i = 0; i < 3; ++i) {
        t[i] = dot(d, A.axes[i]);
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(A.axes[i], B.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kParallel;
        }
    }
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

} // namespace

bool orientedBoundsApart(const btCollisionObject& a, const btCollisionObject& b) {
    return apart(boxOf(a), boxOf(b));
}

bool OrientedBounds::apart(const btCollisionObject& a, const btCollisionObject& b) {
    const Box A = boxOf(a); // a copy: b's may grow the table
    return bullet::apart(A, boxOf(b));
}

const OrientedBounds::Box& OrientedBounds::boxOf(const btCollisionObject& o) {
    const int slot = o.getWorldArrayIndex();
    if (slot < 0) { // not in a world: nothing to keep it by
        static thread_local Box loose;
        loose = bullet::boxOf(o);
        return loose;
    }
    if (std::size_t(slot) >= entries_.size()) entries_.resize(std::size_t(slot) + 1);
    Entry& e = entries_[std::size_t(slot)];
    // The owner is checked too: an object that takes another's place within a pass must not take its box.
    if (e.pass != pass_ || e.owner != &o) {
        e.owner = &o;
        e.pass = pass_;
        e.box = bullet::boxOf(o);
    }
    return e.box;
}

} // namespace host::bullet
