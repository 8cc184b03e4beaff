#include "host/physics/pair_pass.h"

#include <cstddef>

namespace host::bullet {

namespace {

// The helpers below are inlined where they are called: GCC takes a function of nothing but prefetches for
// one without effects, and drops the calls.

// How far ahead the pass asks for memory: first the proxies of a pair, then (with the proxies at hand)
// its objects.
constexpr int kProxiesAhead = 16, kObjectsAhead = 8;

// Where in a collision object the near callback and the test before it read: its broad-phase handle,
// shape, flags, place in the world and activation state lie together, its pose at the start. Offsets, not
// member pointers: they are only ever asked for, never read through here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // Bullet's objects have no virtual bases
struct ObjectFields final : btCollisionObject {
    static constexpr std::size_t shape() { return offsetof(ObjectFields, m_collisionShape); }
    static constexpr std::size_t state() { return offsetof(ObjectFields, m_activationState1); }
    static constexpr std::size_t pose() { return offsetof(ObjectFields, m_worldTransform); }
};
#pragma GCC diagnostic pop

[[gnu::always_inline]] inline void prefetchObject(const btBroadphaseProxy& proxy) {
    const char* o = static_cast<const char*>(proxy.m_clientObject);
    __builtin_prefetch(o + ObjectFields::shape());
    __builtin_prefetch(o + ObjectFields::state());
    __builtin_prefetch(o + ObjectFields::pose());
    __builtin_prefetch(o + ObjectFields::pose() + sizeof(btTransform) - 1);
}

// The first of a manifold's points, then (at its end) its bodies, count and thresholds, which its contact
// test reads first.
[[gnu::always_inline]] inline void prefetchManifold(std::uintptr_t manifold) {
    const char* m = reinterpret_cast<const char*>(manifold);
    __builtin_prefetch(m);
    __builtin_prefetch(m + 64);
    __builtin_prefetch(m + sizeof(btPersistentManifold) - 48);
    __builtin_prefetch(m + sizeof(btPersistentManifold) - 1);
}

[[gnu::always_inline]] inline void prefetchFar(const btBroadphasePair& pair) {
    __builtin_prefetch(pair.m_pProxy0);
    __builtin_prefetch(pair.m_pProxy1);
    // A pair that was set aside the last time most likely is again, and then wants neither.
    if (!pair.m_algorithm || PairMemo::clearAndApart(pair)) return;
    __builtin_prefetch(pair.m_algorithm);
    if (const std::uintptr_t m = PairMemo::manifoldHint(pair)) prefetchManifold(m);
}

[[gnu::always_inline]] inline void prefetchNear(const btBroadphasePair& pair) {
    prefetchObject(*pair.m_pProxy0);
    prefetchObject(*pair.m_pProxy1);
}

} // namespace

void PairMemo::tested(btBroadphasePair& pair) {
    if (!pair.m_algorithm) {
        set(pair, 0);
        return;
    }
    static thread_local btManifoldArray manifolds;
    manifolds.resizeNoInitialize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    const auto at = manifolds.size() > 0 ? reinterpret_cast<std::uintptr_t>(manifolds[0]) : 0;
    set(pair, at & kMarks ? 0 : at);
}

void dispatchPairs(btBroadphasePairArray& pairs, btCollisionDispatcher& dispatcher,
                   const btDispatcherInfo& info) {
    btNearCallback near = dispatcher.getNearCallback();
    const int count = pairs.size();
    for (int i = 0; i < count; ++i) {
        if (i + kProxiesAhead < count) prefetchFar(pairs[i + kProxiesAhead]);
        if (i + kObjectsAhead < count) prefetchNear(pairs[i + kObjectsAhead]);
        near(pairs[i], dispatcher, info);
    }
}

} // namespace host::bullet
