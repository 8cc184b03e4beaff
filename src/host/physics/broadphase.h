#pragma once

// Private to src/host/physics: the broad phase of the Bullet backend.

#include "host/physics/bullet_physics.h"
#include "host/physics/pair_cache.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace host::bullet {

/// Whether a collision object hears trigger events, or takes the pairs it is in as they stand: the
/// listening bits its collider records publish in its third user index.
inline bool hearsTriggers(const btCollisionObject& o) {
    return (o.getUserIndex3() & (kHearsTriggers | kSeeding)) != 0;
}

/// A trigger volume that nothing hears and that no step moves on its own: a static trigger, a trigger
/// riding on a body, a kinematic body of triggers only. Its pairs matter only to colliders that hear
/// triggers; a dynamic or parked body of triggers stays with the rest, since sleepers wake and blasts
/// push around bodies.
inline bool unheardVolume(const btCollisionObject& o) {
    if (o.hasContactResponse() || hearsTriggers(o)) return false;
    const btRigidBody* body = btRigidBody::upcast(&o);
    return !body || body->isKinematicObject();
}

/// Bullet's dynamic-tree broad phase for everything but the unheard trigger volumes, which are kept in
/// a tree of their own: they are looked up only by colliders that hear triggers, and they look up only
/// the other tree. So a thousand blasts in one spot never visit each other, where one tree would visit
/// every pair of them before the pair filter refused it. Both trees share one pair cache and one
/// sequence of proxy ids, so pairs are named and cleaned up as Bullet's own are.
class Broadphase final : public btBroadphaseInterface {
  public:
    explicit Broadphase(btOverlapFilterCallback* filter);
    Broadphase(const Broadphase&) = delete;
    Broadphase& operator=(const Broadphase&) = delete;
    ~Broadphase() override = default;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    /// As aabbTest, without the unheard trigger volumes: for lookups that want bodies (none of them is one
    /// that the simulation moves).
    void aabbTestOthers(const btVector3& aabbMin, const btVector3& aabbMax,
                        btBroadphaseAabbCallback& callback);
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

    /// Unheard trigger volumes held apart, and the depth of their tree (for tests and benchmarks).
    [[nodiscard]] int unheardVolumes() const { return unheard_.m_leaves; }
    [[nodiscard]] int unheardDepth() const { return unheard_.m_root ? btDbvt::maxdepth(unheard_.m_root) : 0; }

  private:
    [[nodiscard]] static bool isUnheard(const btDbvtProxy& p) { return p.stage == kUnheardStage; }
    /// Pairs a collider that hears triggers with the unheard volumes its tree leaf meets.
    void meetUnheard(btDbvtProxy& listener);
    /// Pairs an unheard volume with what the other tree holds where its leaf is; fixedFirst keeps the
    /// order in which Bullet looks at the two sets when it inserts (dynamic first) or moves (fixed first).
    void meetOthers(btDbvtProxy& volume, const btDbvtVolume& bounds, bool fixedFirst);
    /// Moves a leaf of the other tree to new bounds and pairs it with the leaves it now meets, as Bullet
    /// does; `before` is the leaf's volume before the move.
    void moveLeaf(btDbvtProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                  const btDbvtVolume& before);
    btDbvtNode* insertUnheard(const btDbvtVolume& bounds, btDbvtProxy* proxy);

    // Bullet's stages are 0 to STAGECOUNT; this one marks a proxy of the unheard tree.
    static constexpr int kUnheardStage = -1;

    PairCache pairs_;
    btDbvtBroadphase others_;
    btDbvt unheard_;
    unsigned turns_ = 0; // which child a leaf goes down where both are as near (see insertUnheard)
    btNodeStack stack_;  // scratch of the lookups in the unheard tree
};

} // namespace host::bullet
