#include "host/scene/active_components.h"

#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <algorithm>

namespace host {

namespace {

// Keeps, in order, the entries i < n for which keep(i), in each of the arrays that run side by side, and
// returns how many: keep(i) is asked before entry i is overwritten.
template <class Keep, class... Arrays> std::size_t keepEntries(std::size_t n, Keep keep, Arrays&... arrays) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep(i)) continue;
        ((arrays[kept] = arrays[i]), ...);
        ++kept;
    }
    (arrays.resize(kept), ...);
    return kept;
}

} // namespace

// The handle first: a component that is gone is not touched.
bool ActiveComponents::stands(const HandleTable& handles, Component* c, HandleId id,
                              std::uint32_t activations) {
    return handles.get(id) == c && c->isActiveAndEnabled() && c->activations_ == activations;
}

void ActiveComponents::add(Component& c) {
    components_.push_back(&c);
    ids_.push_back(c.handleId());
    activations_.push_back(c.activations_);
    serials_.push_back(nextSerial_++);
    sortedFresh_ = false;
}

void ActiveComponents::clear() {
    components_.clear();
    ids_.clear();
    activations_.clear();
    serials_.clear();
    sorted_.clear();
    ++retests_;
    stale_ = sortedFresh_ = false;
}

void ActiveComponents::compact() {
    if (!stale_) return;
    stale_ = false;
    const HandleTable& handles = world_->handles();
    const std::size_t before = components_.size();
    const auto standing = [&](std::size_t i) {
        return stands(handles, components_[i], ids_[i], activations_[i]);
    };
    if (keepEntries(before, standing, components_, ids_, activations_, serials_) == before) return;
    ++drops_;
    sortedFresh_ = false;
}

std::span<Component* const> ActiveComponents::all() {
    compact();
    return components_;
}

std::span<Component* const> ActiveComponents::where(Test test) {
    compact();
    auto it =
        std::find_if(subsets_.begin(), subsets_.end(), [test](const Subset& s) { return s.test == test; });
    if (it == subsets_.end()) {
        subsets_.push_back(Subset{test, {}, {}, {}, 0, drops_, retests_});
        it = subsets_.end() - 1;
    }
    update(*it);
    return it->components;
}

// The list was compacted just before, so every entry it holds stands, and every entry it dropped stands no
// more (an entry that fell stays fallen: coming back takes a new activation). Keeping the subset's entries
// that stand is then the same as keeping those the list kept, in the list's order.
void ActiveComponents::update(Subset& subset) {
    if (subset.retests != retests_) {
        subset.components.clear();
        subset.ids.clear();
        subset.activations.clear();
        subset.tested = 0;
        subset.retests = retests_;
    } else if (subset.drops != drops_) {
        const HandleTable& handles = world_->handles();
        keepEntries(
            subset.components.size(),
            [&](std::size_t i) {
                return stands(handles, subset.components[i], subset.ids[i], subset.activations[i]);
            },
            subset.components, subset.ids, subset.activations);
    }
    subset.drops = drops_;
    // Entries appended since the last visit carry the largest serials.
    const auto from = std::upper_bound(serials_.begin(), serials_.end(), subset.tested) - serials_.begin();
    for (auto i = std::size_t(from); i < components_.size(); ++i) {
        if (!subset.test(*components_[i])) continue;
        subset.components.push_back(components_[i]);
        subset.ids.push_back(ids_[i]);
        subset.activations.push_back(activations_[i]);
    }
    if (!serials_.empty()) subset.tested = serials_.back();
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
