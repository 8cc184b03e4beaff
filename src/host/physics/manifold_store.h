#pragma once

// Private to src/host/physics (Bullet types). Where a dispatcher's contact manifolds live.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace host::bullet {

/// Room for contact manifolds in blocks, reused once freed, kept until the store goes. Bullet takes
/// manifolds from a fixed pool and past it from the general allocator one by one: a heap of thousands of
/// pieces then has most of its manifolds scattered through the heap, each a cache miss for the narrow
/// phase and again for the solver, and the step in which they are made pays an allocation each. Here they
/// lie side by side, a block at a time, and a freed one is the next one handed out.
class ManifoldStore {
  public:
    ManifoldStore() = default;
    ManifoldStore(const ManifoldStore&) = delete;
    ManifoldStore& operator=(const ManifoldStore&) = delete;

    [[nodiscard]] void* allocate();
    void free(void* slot);

  private:
    static constexpr std::size_t kBlock = 256; // manifolds a block

    struct alignas(btPersistentManifold) Slot {
        unsigned char bytes[sizeof(btPersistentManifold)];
    };

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<Slot*> free_; // freed slots, the latest last
    std::size_t used_ = 0;    // slots of the last block handed out so far
};

} // namespace host::bullet
