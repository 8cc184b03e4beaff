#include "host/scene/sibling_names.h"

#include "host/scene/scene_object.h"

namespace host {

int SiblingNames::before(const SceneObject& o, const std::vector<SceneObject*>& siblings,
                         std::uint64_t epoch) {
    if (epoch != epoch_ || counted_ > siblings.size()) {
        epoch_ = epoch;
        counted_ = 0;
        seen_.clear();
    }
    // Appending leaves the counts of the objects before unchanged: only the new tail is counted.
    for (; counted_ < siblings.size(); ++counted_) {
        SceneObject& s = *siblings[counted_];
        s.sameNamedBefore_ = seen_[s.name_]++;
        s.countedIn_ = this;
        s.countedAt_ = epoch;
    }
    return o.countedIn_ == this && o.countedAt_ == epoch ? o.sameNamedBefore_ : -1;
}

} // namespace host
