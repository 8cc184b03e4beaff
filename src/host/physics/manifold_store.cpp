/*
 * Hands out raw slots, freed ones first, and leaves constructing and destroying manifolds to the
 * caller.
 */
#include "host/physics/manifold_store.h"

#include <cassert>

namespace host::bullet {

void* ManifoldStore::allocate() {
    if (!free_.empty()) {
        Slot* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // With no freed slots, the 257th request opens a second block.
    if (blocks_.empty() || used_ == kBlock) {
        blocks_.push_back(std::make_unique<Slot[]>(kBlock));
        used_ = 0;
    }
    return &blocks_.back()[used_++];
}

void ManifoldStore::free(void* slot) {
    assert(slot && "a slot this store handed out");
    // Runs no destructor; a slot must come back only once.
    free_.push_back(static_cast<Slot*>(slot));
}

} // namespace host::bullet
