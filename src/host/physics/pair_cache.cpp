#include "host/physics/pair_cache.h"

#include <cassert>
#include <climits>

namespace host::bullet {

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    found_.clear();
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) continue;
        cleanOverlappingPair(pair, dispatcher);
        found_.emplace_back(pair.m_pProxy0, pair.m_pProxy1);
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
    // Bullet's pass drops, each time, the pair of this proxy at the lowest place: the places below it
    // hold none, and dropping a pair changes only its own place and the last.
    while (!found_.empty()) {
        auto lowest = found_.end();
        int at = INT_MAX;
        for (auto it = found_.begin(); it != found_.end(); ++it) {
            const btBroadphasePair* pair = findPair(it->first, it->second);
            const int place = pair ? int(pair - &pairs[0]) : INT_MAX;
            if (place < at) {
                at = place;
                lowest = it;
            }
        }
        if (lowest == found_.end()) break;
        removeOverlappingPair(lowest->first, lowest->second, dispatcher);
        *lowest = found_.back();
        found_.pop_back();
    }
    found_.clear();
#ifndef NDEBUG
    for (int i = 0; i < pairs.size(); ++i)
        assert(pairs[i].m_pProxy0 != proxy && pairs[i].m_pProxy1 != proxy);
#endif
}

} // namespace host::bullet
