#pragma once

#include <cstddef>

namespace host {

/// What a pool of blocks serves; each has its own, so that blocks of one kind lie side by side.
enum class BlockKind { RoutineFrame, SceneNode };

/// Memory for the small blocks the host makes and frees all the time: routine frames, scene objects and
/// components. Blocks up to 1 KiB come from per-thread pools, one size class (16-byte steps) to a chunk, each
/// chunk as large as all the class's earlier ones together: a pool grows ahead of what it serves, blocks of
/// one size lie side by side without an allocator's header between them (so a pass over thousands of
/// components streams through memory), and an allocation takes a block off a stack or a chunk's end. A pool
/// keeps what its thread needed most at once. Larger blocks, and all of them in address-sanitizer builds,
/// come from the general allocator. A block whose size is a multiple of 64 bytes starts on a cache line,
/// wherever it comes from (a chunk's blocks are cut from its page-aligned start).
[[nodiscard]] void* allocateBlock(BlockKind kind, std::size_t size);
void freeBlock(BlockKind kind, void* block, std::size_t size) noexcept;

} // namespace host
