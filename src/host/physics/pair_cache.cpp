#include "host/physics/pair_cache.h"

#include <cassert>

namespace host::bullet {

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    found_.clear();
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) continue;
        cleanOverlappingPair(pair, dispatcher);
        found_.push_back(i);
    }
    cleaned_ = proxy;
    cleanedAt_ = changes_;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    if (proxy != cleaned_ || changes_ != cleanedAt_) {
        // Pairs came or went since, or nobody cleaned this proxy's: Bullet's own pass.
        cleaned_ = nullptr;
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        return;
    }
    cleaned_ = nullptr;
    // Bullet's pass drops the proxy's pair at the lowest place, and removing a pair moves the last one into
    // its place: when that last one is the proxy's too, it is the next to go, from there. found_ holds the
    // places in rising order; those from lo to hi are still to go.
    std::size_t lo = 0, hi = found_.size();
    while (lo < hi) {
        const int at = found_[lo];
        const bool lastIsOurs = found_[hi - 1] == pairs.size() - 1;
        removeOverlappingPair(pairs[at].m_pProxy0, pairs[at].m_pProxy1, dispatcher);
        if (lastIsOurs && hi - 1 > lo)
            --hi; // the last pair now lies at `at`, still the lowest
        else
            ++lo;
    }
    found_.clear();
#ifndef NDEBUG
    for (int i = 0; i < pairs.size(); ++i)
        assert(pairs[i].m_pProxy0 != proxy && pairs[i].m_pProxy1 != proxy);
#endif
}

} // namespace host::bullet
