#pragma once

// Private to src/host/physics (Bullet types): the narrow phase's pass over the broad phase's pairs.

#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace host::bullet {

/// What a pair remembers from one narrow-phase pass to the next, kept in the word Bullet's pair cache
/// leaves to its user (btBroadphasePair::m_internalInfo1: zero in a new pair, and moved with the pair
/// when the cache moves a pair into a freed place). It holds the manifold the pair's algorithm had after
/// its last contact test, which the pass asks for ahead of time, and a mark that the pair was last set
/// aside with no contact point kept.
class PairMemo {
  public:
    /// Set aside the last time, and nothing kept since: its manifold is empty, and nothing but the
    /// pair's own contact test fills it.
    [[nodiscard]] static bool clearAndApart(const btBroadphasePair& pair) {
        return word(pair) & kClearAndApart;
    }
    static void setClearAndApart(btBroadphasePair& pair) { set(pair, word(pair) | kClearAndApart); }

    /// Notes the manifold of the pair's algorithm after its contact test, and drops the mark.
    static void tested(btBroadphasePair& pair);
    /// The pair's algorithm is gone.
    static void forget(btBroadphasePair& pair) { set(pair, 0); }

    /// The manifold noted last, or null. An address to ask the memory for, never to read: the manifold
    /// may have been freed since.
    [[nodiscard]] static std::uintptr_t manifoldHint(const btBroadphasePair& pair) {
        return word(pair) & ~kMarks;
    }

  private:
    // Manifolds are aligned to 16 bytes, which leaves the low bits for marks.
    static constexpr std::uintptr_t kClearAndApart = 1, kMarks = 15;

    [[nodiscard]] static std::uintptr_t word(const btBroadphasePair& pair) {
        return reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
    }
    static void set(btBroadphasePair& pair, std::uintptr_t w) {
        pair.m_internalInfo1 = reinterpret_cast<void*>(w);
    }
};

/// Calls the dispatcher's near callback for every pair, in the array's order (the order of Bullet's own
/// pass, which the simulation follows), and asks for the memory of the pairs a few places ahead while
/// the current one is looked at: each pair points at two proxies, each proxy at its object, and a pair
/// that meets at its algorithm and manifold, all scattered, so a pass that waits for each in turn spends
/// most of its time waiting. The near callback must not add or remove pairs.
void dispatchPairs(btBroadphasePairArray& pairs, btCollisionDispatcher& dispatcher,
                   const btDispatcherInfo& info);

} // namespace host::bullet
