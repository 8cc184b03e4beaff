#pragma once

// Private to src/host/physics (Bullet types). The contact test for pairs of small convex polyhedra that
// are not both boxes (a wedge on a box, two wedges): the separating axis of least overlap among the two
// shapes' face normals and the crossings of their edges, and the incident face clipped against the
// reference face, so that one step yields the whole patch of up to four points. Bullet's general convex
// test finds one point a step, iteratively, and a second iterative search where the shapes overlap; on a
// heap of debris that was the largest part of a step.

#include "host/physics/polytope.h"

#include <btBulletCollisionCommon.h>

#include <array>

namespace host::bullet {

struct PolytopeContact {
    btVector3 normalOnB; // world space, from b toward a
    btVector3 pointOnB;  // world space, on b's surface
    btScalar distance;   // between the surfaces along the normal; below zero where they overlap
};

struct PolytopeContacts {
    std::array<PolytopeContact, 4> points;
    int count = 0;
};

/// The contact points of two polytopes within `maxDistance` of touching.
[[nodiscard]] PolytopeContacts polytopeContacts(const Polytope& a, const btTransform& poseA,
                                                const Polytope& b, const btTransform& poseB,
                                                btScalar maxDistance);

/// The collision algorithms that run the test for every pair of a polytope hull with a polytope hull or a
/// box; pairs with other hulls keep the configuration's own algorithm. Must outlive the algorithms made,
/// as the dispatcher they are registered with does.
class PolytopeAlgorithms {
  public:
    explicit PolytopeAlgorithms(btCollisionConfiguration& configuration);
    PolytopeAlgorithms(const PolytopeAlgorithms&) = delete;
    PolytopeAlgorithms& operator=(const PolytopeAlgorithms&) = delete;

    void registerWith(btCollisionDispatcher& dispatcher);

  private:
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr; // for a pair without two polytopes
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override;
    };
    CreateFunc hullHull_, hullBox_, boxHull_;
};

} // namespace host::bullet
