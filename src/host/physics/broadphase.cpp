#include "host/physics/broadphase.h"

#include <cassert>
#include <new>

namespace host::bullet {

namespace {

// Adds the pair of each leaf it is shown with one proxy, through the pair cache's filter, and counts it
// as Bullet's own tree collider does (the count paces the broad phase's cleanup of pairs).
struct PairWith final : btDbvt::ICollide {
    PairWith(btOverlappingPairCache& pairs, btDbvtProxy& proxy, int& made)
        : pairs(pairs), proxy(proxy), made(made) {}
    void Process(const btDbvtNode* leaf) override {
        pairs.addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), &proxy);
        ++made;
    }
    btOverlappingPairCache& pairs;
    btDbvtProxy& proxy;
    int& made;
};

// Bullet's tree collider for a leaf that moved (btDbvtTreeCollider), which adds the pair of every leaf the
// moved one meets, but asks the pair cache only for those that the leaf did not meet before it moved. The
// others are in the cache already (a pair goes only once its leaves no longer meet), or were refused by the
// filter, whose answer for two proxies does not change (what starts to hear triggers is put in again).
// Asking again was a hash lookup and a cache miss for each of them: for a heap on the move, tens of
// thousands a step, nearly all pairs the cache had. Every leaf met is still counted, as Bullet counts them
// (the count paces the broad phase's cleanup of pairs).
struct PairWithMoved final : btDbvt::ICollide {
    PairWithMoved(PairCache& pairs, const btDbvtNode& moved, const btDbvtVolume& before, int& made)
        : pairs(pairs), moved(moved), before(before), made(made) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        ++made;
        const btDbvtNode* other = a == &moved ? b : a;
        auto* pa = static_cast<btDbvtProxy*>(a->data);
        auto* pb = static_cast<btDbvtProxy*>(b->data);
        if (Intersect(before, other->volume)) {
            assert((pairs.findPair(pa, pb) || !pairs.needsBroadphaseCollision(pa, pb)) &&
                   "leaves that met before the move have their pair, or the filter refuses it");
            return;
        }
        pairs.addOverlappingPair(pa, pb);
    }
    PairCache& pairs;
    const btDbvtNode& moved;
    const btDbvtVolume& before;
    int& made;
};

// The lists of proxies by the stage in which they last moved, as Bullet keeps them.
void unlink(btDbvtProxy& item, btDbvtProxy*& list) {
    if (item.links[0])
        item.links[0]->links[1] = item.links[1];
    else
        list = item.links[1];
    if (item.links[1]) item.links[1]->links[0] = item.links[0];
}
void link(btDbvtProxy& item, btDbvtProxy*& list) {
    item.links[0] = nullptr;
    item.links[1] = list;
    if (list) list->links[0] = &item;
    list = &item;
}

struct ShowToRay final : btDbvt::ICollide {
    explicit ShowToRay(btBroadphaseRayCallback& ray) : ray(ray) {}
    void Process(const btDbvtNode* leaf) override { ray.process(static_cast<btDbvtProxy*>(leaf->data)); }
    btBroadphaseRayCallback& ray;
};

struct ShowToAabb final : btDbvt::ICollide {
    explicit ShowToAabb(btBroadphaseAabbCallback& callback) : callback(callback) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
    btBroadphaseAabbCallback& callback;
};

const btCollisionObject& objectOf(const btBroadphaseProxy& p) {
    return *static_cast<const btCollisionObject*>(p.m_clientObject);
}

} // namespace

Broadphase::Broadphase(btOverlapFilterCallback* filter) : others_(&pairs_) {
    pairs_.setOverlapFilterCallback(filter);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    const auto& object = *static_cast<const btCollisionObject*>(userPtr);
    if (!unheardVolume(object)) {
        auto* proxy = static_cast<btDbvtProxy*>(others_.createProxy(
            aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
        if (hearsTriggers(object)) meetUnheard(*proxy);
        return proxy;
    }
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = ++others_.m_gid;
    proxy->stage = kUnheardStage;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->leaf = insertUnheard(bounds, proxy);
    meetOthers(*proxy, bounds, false);
    return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (!isUnheard(*proxy)) {
        others_.destroyProxy(p, dispatcher);
        return;
    }
    unheard_.remove(proxy->leaf);
    pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    others_.m_needcleanup = true;
}

void Broadphase::setAabb(btBroadphaseProxy* p, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* /*dispatcher*/) {
    auto& proxy = *static_cast<btDbvtProxy*>(p);
    if (!isUnheard(proxy)) {
        // Bullet looks for new pairs when a leaf moves past its margin (its bounds grow) or goes back into
        // the dynamic set (a new leaf): a collider that hears triggers then looks in the unheard tree too.
        const btDbvtNode* leaf = proxy.leaf;
        const btDbvtVolume before = leaf->volume;
        moveLeaf(proxy, aabbMin, aabbMax, before);
        if ((proxy.leaf != leaf || NotEqual(before, proxy.leaf->volume)) && hearsTriggers(objectOf(proxy)))
            meetUnheard(proxy);
        return;
    }
    // As Bullet moves a leaf of its dynamic set: within its margin nothing changes; past it the leaf
    // grows by the margin, or takes the new bounds when it jumped clear of the old ones.
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    if (proxy.leaf->volume.Contain(bounds)) return;
    btDbvtVolume grown = bounds;
    if (Intersect(proxy.leaf->volume, bounds)) grown.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
    unheard_.remove(proxy.leaf);
    proxy.leaf = insertUnheard(grown, &proxy);
    others_.m_needcleanup = true; // pairs it has left are dropped by the cleanup of the next pass
    meetOthers(proxy, grown, true);
}

// btDbvtBroadphase::setAabb, step for step, with a collider that skips the pairs the leaf had before it
// moved.
void Broadphase::moveLeaf(btDbvtProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                          const btDbvtVolume& before) {
    btDbvtBroadphase& bp = others_;
    ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool collide = false;
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) { // from the fixed set back to the dynamic one
        bp.m_sets[btDbvtBroadphase::FIXED_SET].remove(proxy.leaf);
        proxy.leaf = bp.m_sets[btDbvtBroadphase::DYNAMIC_SET].insert(bounds, &proxy);
        collide = true;
    } else {
        ++bp.m_updates_call;
        btDbvt& dynamic = bp.m_sets[btDbvtBroadphase::DYNAMIC_SET];
        if (Intersect(proxy.leaf->volume, bounds)) { // moving: the leaf grows past its margin, if at all
            const btVector3 delta = aabbMin - proxy.m_aabbMin;
            btVector3 velocity(((proxy.m_aabbMax - proxy.m_aabbMin) / 2) * bp.m_prediction);
            for (int i = 0; i < 3; ++i)
                if (delta[i] < 0) velocity[i] = -velocity[i];
            if (dynamic.update(proxy.leaf, bounds, velocity, gDbvtMargin)) {
                ++bp.m_updates_done;
                collide = true;
            }
        } else { // jumped clear of its leaf
            dynamic.update(proxy.leaf, bounds);
            ++bp.m_updates_done;
            collide = true;
        }
    }
    unlink(proxy, bp.m_stageRoots[proxy.stage]);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.stage = bp.m_stageCurrent;
    link(proxy, bp.m_stageRoots[bp.m_stageCurrent]);
    if (!collide) return;
    bp.m_needcleanup = true;
    if (bp.m_deferedcollide) return;
    PairWithMoved pair(pairs_, *proxy.leaf, before, bp.m_newpairs);
    bp.m_sets[btDbvtBroadphase::FIXED_SET].collideTTpersistentStack(
        bp.m_sets[btDbvtBroadphase::FIXED_SET].m_root, proxy.leaf, pair);
    bp.m_sets[btDbvtBroadphase::DYNAMIC_SET].collideTTpersistentStack(
        bp.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_root, proxy.leaf, pair);
}

void Broadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    others_.getAabb(proxy, aabbMin, aabbMax); // reads the proxy's own bounds, whichever tree holds it
}

void Broadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                         btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                         const btVector3& aabbMax) {
    others_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    ShowToRay show(rayCallback);
    unheard_.rayTestInternal(unheard_.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                             rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, stack_, show);
}

void Broadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                          btBroadphaseAabbCallback& callback) {
    aabbTestOthers(aabbMin, aabbMax, callback);
    ShowToAabb show(callback);
    unheard_.collideTVNoStackAlloc(unheard_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), stack_, show);
}

void Broadphase::aabbTestOthers(const btVector3& aabbMin, const btVector3& aabbMax,
                                btBroadphaseAabbCallback& callback) {
    others_.aabbTest(aabbMin, aabbMax, callback);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The cleanup of pairs whose leaves no longer meet covers the unheard volumes' pairs too: it reads
    // each side's leaf, whichever tree it is in.
    others_.calculateOverlappingPairs(dispatcher);
}

void Broadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    others_.getBroadphaseAabb(aabbMin, aabbMax);
    if (unheard_.empty()) return;
    btDbvtVolume bounds = unheard_.m_root->volume;
    if (!others_.m_sets[0].empty() || !others_.m_sets[1].empty())
        Merge(bounds, btDbvtVolume::FromMM(aabbMin, aabbMax), bounds);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
    // Bullet starts its ids again when its trees are empty; the unheard proxies share them.
    if (unheard_.empty()) others_.resetPool(dispatcher);
}

void Broadphase::meetUnheard(btDbvtProxy& listener) {
    PairWith pair(pairs_, listener, others_.m_newpairs);
    unheard_.collideTVNoStackAlloc(unheard_.m_root, listener.leaf->volume, stack_, pair);
}

void Broadphase::meetOthers(btDbvtProxy& volume, const btDbvtVolume& bounds, bool fixedFirst) {
    PairWith pair(pairs_, volume, others_.m_newpairs);
    btDbvt& first = others_.m_sets[fixedFirst ? btDbvtBroadphase::FIXED_SET : btDbvtBroadphase::DYNAMIC_SET];
    btDbvt& second = others_.m_sets[fixedFirst ? btDbvtBroadphase::DYNAMIC_SET : btDbvtBroadphase::FIXED_SET];
    first.collideTVNoStackAlloc(first.m_root, bounds, stack_, pair);
    second.collideTVNoStackAlloc(second.m_root, bounds, stack_, pair);
}

// btDbvt::insert sends a leaf that is as near to both children as to each other down the second one, so
// volumes in one spot (the blasts of a burst of rockets) make a chain that every later insertion walks to
// its end. Here such a leaf takes turns, which keeps volumes in one spot in a balanced tree. Nodes are made
// as btDbvt makes them, so that its remove and clear free them.
btDbvtNode* Broadphase::insertUnheard(const btDbvtVolume& bounds, btDbvtProxy* proxy) {
    const auto node = [this](const btDbvtVolume& volume, btDbvtNode* parent, void* data) {
        btDbvtNode* n = unheard_.m_free;
        unheard_.m_free = nullptr;
        if (!n) n = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
        n->volume = volume;
        n->parent = parent;
        n->data = data;
        n->childs[1] = nullptr;
        return n;
    };
    btDbvtNode* leaf = node(bounds, nullptr, proxy);
    ++unheard_.m_leaves;
    if (!unheard_.m_root) {
        unheard_.m_root = leaf;
        return leaf;
    }
    btDbvtNode* sibling = unheard_.m_root;
    const unsigned turn = turns_++;
    for (unsigned depth = 0; sibling->isinternal(); ++depth) {
        const btScalar near0 = Proximity(bounds, sibling->childs[0]->volume);
        const btScalar near1 = Proximity(bounds, sibling->childs[1]->volume);
        const int side = near0 != near1 ? int(near1 < near0) : int((turn >> (depth % 32)) & 1);
        sibling = sibling->childs[side];
    }
    btDbvtNode* parent = sibling->parent;
    btDbvtVolume joined;
    Merge(bounds, sibling->volume, joined);
    btDbvtNode* join = node(joined, parent, nullptr);
    join->childs[0] = sibling;
    join->childs[1] = leaf;
    sibling->parent = join;
    leaf->parent = join;
    if (!parent) {
        unheard_.m_root = join;
        return leaf;
    }
    parent->childs[parent->childs[1] == sibling ? 1 : 0] = join;
    for (btDbvtNode* up = parent; up && !up->volume.Contain(bounds); up = up->parent)
        Merge(up->childs[0]->volume, up->childs[1]->volume, up->volume);
    return leaf;
}

} // namespace host::bullet
