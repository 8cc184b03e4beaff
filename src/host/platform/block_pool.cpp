#include "host/platform/block_pool.h"

#include "host/platform/assert.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace host {

// g++ says so with __SANITIZE_ADDRESS__, clang 14 (the fuzz preset) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {
constexpr std::size_t kLine = 64;

// Blocks that do not come from a pool: from the general allocator, on a cache line when their size is a
// multiple of one.
void* allocateApart(std::size_t size) {
    return size % kLine == 0 ? ::operator new(size, std::align_val_t(kLine)) : ::operator new(size);
}
void freeApart(void* block, std::size_t size) noexcept {
    if (size % kLine == 0)
        ::operator delete(block, std::align_val_t(kLine));
    else
        ::operator delete(block);
}
} // namespace

#if defined(HOST_ADDRESS_SANITIZER)
// The sanitizer sees every block's own allocation, so a block used after its end is caught, and the leak
// checker finds what blocks point to (it does not search the pools' mapped chunks).
void* allocateBlock(BlockKind, std::size_t size) {
    return allocateApart(size);
}
void freeBlock(BlockKind, void* block, std::size_t size) noexcept {
    freeApart(block, size);
}
#else
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestKept = 1024; // larger blocks are rare; they take the general allocator
constexpr std::size_t kFirstChunk = std::size_t(16) << 10;
constexpr std::size_t kLargestChunk = std::size_t(1) << 20;

// A routine frame chunk's pages are mapped in when it is made, in one call, rather than one page fault at a
// time as a burst of new routines first touches its frames. Scene objects come in smaller bursts, and a
// chunk's untouched end would only take memory; theirs are mapped in as they are touched.
void* mapChunk(std::size_t bytes, bool populate) {
#if defined(__linux__)
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0);
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return mapped;
#else
    (void)populate;
    return ::operator new(bytes, std::align_val_t(kLine));
#endif
}

void unmapChunk(void* chunk, std::size_t bytes) {
#if defined(__linux__)
    ::munmap(chunk, bytes);
#else
    (void)bytes;
    ::operator delete(chunk, std::align_val_t(kLine));
#endif
}

// Freed blocks go on an array rather than being linked through themselves: blocks come back in any order,
// and following links through cold blocks would make every allocation wait on a cache miss.
class Pool {
  public:
    explicit Pool(bool populate) : populate_(populate) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        alive_ = false;
        // Blocks still in use now belong to a world that outlives this thread's pools (one destroyed at
        // exit, after the thread's own objects); their chunks stay, and later frees leave them alone.
        for (const SizeClass& sizeClass : classes_)
            if (sizeClass.free.size() != sizeClass.carved) return;
        for (const Chunk& chunk : chunks_)
            unmapChunk(chunk.memory, chunk.bytes);
    }

    [[nodiscard]] static bool alive() { return alive_; }

    void* take(std::size_t size) {
        std::vector<void*>& free = classes_[classOf(size)].free;
        if (free.empty()) return carve(classOf(size));
        void* block = free.back();
        free.pop_back();
        return block;
    }
    void give(void* block, std::size_t size) noexcept {
#ifndef NDEBUG
        checkFreed(block, size);
#endif
        std::vector<void*>& free = classes_[classOf(size)].free;
        // The stack has room for every block of the class's chunks (see grow), so this never allocates; a
        // block from another thread's pool finds no room and is left as it is.
        if (free.size() < free.capacity()) free.push_back(block);
    }

  private:
    struct SizeClass {
        std::vector<void*> free; // freed blocks, the last freed taken first
        char* next = nullptr;    // the unused end of the newest chunk
        char* end = nullptr;
        std::size_t reserved = 0; // bytes of the class's chunks
        std::size_t carved = 0;   // blocks cut from them; those not on the stack are in use
    };

    [[nodiscard]] static std::size_t classOf(std::size_t size) {
        return (size - 1) / kGranule;
    }

#ifndef NDEBUG
    // A block of this pool's chunks comes back with the size it was taken with, at a block's start, and
    // once: the free stack's latest entries are searched for it (all of them would make freeing slow).
    // Blocks of other threads' pools are not this pool's to check.
    void checkFreed(void* block, std::size_t size) const noexcept {
        const char* at = static_cast<const char*>(block);
        for (const Chunk& chunk : chunks_) {
            const char* start = static_cast<const char*>(chunk.memory);
            if (at < start || at >= start + chunk.bytes) continue;
            const std::size_t blockSize = (chunk.sizeClass + 1) * kGranule;
            HOST_ASSERT(chunk.sizeClass == classOf(size) && std::size_t(at - start) % blockSize == 0,
                        "block pool: a block of " + std::to_string(blockSize) +
                            " bytes was freed as one of " + std::to_string(size) +
                            " bytes, or from inside a block");
            const std::vector<void*>& free = classes_[chunk.sizeClass].free;
            const std::size_t recent = std::min<std::size_t>(free.size(), 64);
            HOST_ASSERT(std::find(free.end() - long(recent), free.end(), block) == free.end(),
                        "block pool: a block of " + std::to_string(blockSize) + " bytes was freed twice");
            return;
        }
    }
#endif

    // Out of line, so that taking a freed block stays a few instructions.
    [[gnu::noinline]] void* carve(std::size_t k) {
        SizeClass& sizeClass = classes_[k];
        const std::size_t block = (k + 1) * kGranule;
        if (std::size_t(sizeClass.end - sizeClass.next) < block) grow(sizeClass, block);
        void* made = sizeClass.next;
        sizeClass.next += block;
        ++sizeClass.carved;
        return made;
    }

    [[gnu::noinline, gnu::cold]] void grow(SizeClass& sizeClass, std::size_t block) {
        const std::size_t bytes = std::clamp(sizeClass.reserved, kFirstChunk, kLargestChunk);
        chunks_.reserve(chunks_.size() + 1);
        char* chunk = static_cast<char*>(mapChunk(bytes, populate_));
        try {
            sizeClass.free.reserve((sizeClass.reserved + bytes) / block);
        } catch (...) {
            unmapChunk(chunk, bytes);
            throw;
        }
        chunks_.push_back({chunk, bytes, std::size_t((block - 1) / kGranule)});
        sizeClass.reserved += bytes;
        sizeClass.next = chunk;
        sizeClass.end = chunk + bytes;
    }

    std::array<SizeClass, kLargestKept / kGranule> classes_;
    struct Chunk {
        void* memory;
        std::size_t bytes;
        std::size_t sizeClass;
    };
    std::vector<Chunk> chunks_;
    bool populate_;
    static thread_local bool alive_;
};

thread_local bool Pool::alive_ = true;
thread_local std::array<Pool, 2> pools{Pool(true), Pool(false)}; // by BlockKind

} // namespace

void* allocateBlock(BlockKind kind, std::size_t size) {
    if (size == 0 || size > kLargestKept || !Pool::alive()) return allocateApart(size);
    return pools[std::size_t(kind)].take(size);
}

void freeBlock(BlockKind kind, void* block, std::size_t size) noexcept {
    if (size == 0 || size > kLargestKept) {
        freeApart(block, size);
        return;
    }
    // After the pools have gone (the thread is ending) a block may come from a chunk or from the general
    // allocator; it is left as it is.
    if (Pool::alive()) pools[std::size_t(kind)].give(block, size);
}
#endif

} // namespace host
