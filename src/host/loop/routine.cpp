#include "host/loop/routine.h"

#include <array>
#include <new>
#include <vector>

namespace host::detail {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees every frame's own allocation, so a routine used after its end is caught.
void* allocateRoutineFrame(std::size_t size) {
    return ::operator new(size);
}
void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    ::operator delete(frame, size);
}
#else
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestKept = 1024; // larger frames are rare; they take the general allocator

// Free blocks are kept in arrays rather than linked through themselves: frames come back in any order,
// and following links through cold frames would make every allocation wait on a cache miss.
class FramePool {
  public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool() {
        alive_ = false;
        for (std::vector<void*>& blocks : free_)
            for (void* block : blocks)
                ::operator delete(block);
    }

    [[nodiscard]] static bool alive() { return alive_; }

    // Every block is a frame's own allocation of its class's full size, so it may go back to the general
    // allocator at any time (after the pool is gone, too).
    void* take(std::size_t size) {
        std::vector<void*>& blocks = free_[classOf(size)];
        if (blocks.empty()) return ::operator new((classOf(size) + 1) * kGranule);
        void* block = blocks.back();
        blocks.pop_back();
        return block;
    }
    void give(void* frame, std::size_t size) noexcept {
        try {
            free_[classOf(size)].push_back(frame);
        } catch (const std::bad_alloc&) {
            ::operator delete(frame);
        }
    }

  private:
    [[nodiscard]] static std::size_t classOf(std::size_t size) { return (size - 1) / kGranule; }

    std::array<std::vector<void*>, kLargestKept / kGranule> free_;
    static thread_local bool alive_;
};

thread_local bool FramePool::alive_ = true;
thread_local FramePool pool;

} // namespace

void* allocateRoutineFrame(std::size_t size) {
    if (size == 0 || size > kLargestKept || !FramePool::alive()) return ::operator new(size);
    return pool.take(size);
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (size == 0 || size > kLargestKept) {
        ::operator delete(frame);
        return;
    }
    if (!FramePool::alive()) {
        ::operator delete(frame);
        return;
    }
    pool.give(frame, size);
}
#endif

} // namespace host::detail
