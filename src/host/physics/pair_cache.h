#pragma once

// Private to src/host/physics (Bullet types): the broad phase's cache of pairs.

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <vector>

namespace host::bullet {

/// Bullet's hashed pair cache, with one pass over the pairs where Bullet takes two for an object that
/// leaves the world. The world first frees the algorithms of the object's pairs (cleanProxyFromPairs) and
/// the broad phase then drops those pairs (removeOverlappingPairsContainingProxy), each by a pass over
/// every pair: tens of thousands in a heap, for each piece that parks or wakes. Here the first pass notes
/// the pairs it finds, and the second drops just those, in the order Bullet's pass would have dropped
/// them (the lowest place first: dropping one moves the last pair into its place), so that the pairs'
/// order, which the simulation follows, is the same.
class PairCache final : public btHashedOverlappingPairCache {
  public:
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override {
        ++changes_;
        return btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    }
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override {
        ++changes_;
        return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    }

  private:
    // What the last cleanProxyFromPairs found; good while no pair has come or gone since.
    btBroadphaseProxy* cleaned_ = nullptr;
    unsigned cleanedAt_ = 0; // changes_ then
    unsigned changes_ = 0;   // pairs added or removed, counted
    std::vector<int> found_; // the places of its pairs, rising
};

} // namespace host::bullet
