// engine::BlockPool: the heap of the scene graph's nodes. Blocks of up to kLargest bytes come in
// size classes of one cache line each from slabs of kSlabBytes, start on a line, and are handed
// out one after another from a slab: a node's hot fields then share as few lines as they can, and
// nodes made one after another lie one after another, which is the order the frame passes walk
// them in. Larger blocks come from the ordinary heap.
#pragma once

#include <cstddef>

namespace engine {

class BlockPool {
public:
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    // Never null; throws std::bad_alloc when memory runs out. Safe from any thread.
    static void* allocate(std::size_t size);
    // size is the one the block was allocated with. A freed block goes back to its class, for the
    // next block of that class; slabs are kept for the life of the process.
    static void free(void* block, std::size_t size) noexcept;
};

} // namespace engine
