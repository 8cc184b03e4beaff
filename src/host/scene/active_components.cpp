/*
 * Keeps a class's active components in activation order, with a sorted copy built on demand.
 * Removal is lazy: entries stay until a visit finds the list marked stale and compacts it. Both
 * visits return spans into member vectors, so a later add, clear or visit can invalidate them.
 */
#include "host/scene/active_components.h"

#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <algorithm>

namespace host {

void ActiveComponents::add(Component& c) {
    components_.push_back(&c);
    ids_.push_back(c.handleId());
    activations_.push_back(c.activations_);
    sortedFresh_ = false;
}

void ActiveComponents::clear() {
    components_.clear();
    ids_.clear();
    activations_.clear();
    sorted_.clear();
    stale_ = sortedFresh_ = false;
}

void ActiveComponents::compact() {
    if (!stale_) return;
    stale_ = false;
    const HandleTable& handles = world_->handles();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A component switched off and on again is added a second time; the activation count drops
        // its older entry, so it is not visited twice.
        Component* c = components_[i];
        // The handle first: a component that is gone is not touched.
        if (handles.get(ids_[i]) != c || !c->isActiveAndEnabled() || c->activations_ != activations_[i])
            continue;
        components_[kept] = c;
        ids_[kept] = ids_[i];
        activations_[kept] = activations_[i];
        ++kept;
    }
    if (kept == components_.size()) return;
    components_.resize(kept);
    ids_.resize(kept);
    activations_.resize(kept);
    sortedFresh_ = false;
}

std::span<Component* const> ActiveComponents::all() {
    compact();
    return components_;
}

std::span<Component* const> ActiveComponents::inSceneOrder() {
    compact();
    const std::uint64_t epoch = world_->sceneOrderEpoch();
    // The copy is reused until an entry is added or dropped or the world's epoch moves on.
    if (sortedFresh_ && sortedInEpoch_ == epoch) return sorted_;
    sorted_ = components_;
    auto indexOnObject = [](const Component* c) {
        const auto& list = c->object().components();
        return std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }) -
               list.begin();
    };
    std::sort(sorted_.begin(), sorted_.end(), [&](const Component* a, const Component* b) {
        const std::uint64_t oa = a->object().sceneOrder_, ob = b->object().sceneOrder_;
        // Components on one object share its order, so their position in its list breaks the tie;
        // std::sort alone would leave them in no fixed order.
        if (oa != ob) return oa < ob;
        return indexOnObject(a) < indexOnObject(b);
    });
    sortedFresh_ = true;
    sortedInEpoch_ = epoch;
    return sorted_;
}

} // namespace host
