// engine::BlockPool: one free list and one slab being carved per size class, under one lock.
#include "engine/BlockPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kLine;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* freed = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

struct Pools {
    std::mutex lock;
    std::array<SizeClass, kClasses> classes;
    // Every slab, so that they stay reachable (and are not taken for leaks) however they are used.
    std::vector<void*> slabs;
};

// Never destroyed: nodes held by statics may be freed after the other statics are gone.
Pools& pools() {
    static Pools* const instance = new Pools;
    return *instance;
}

std::size_t classOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / BlockPool::kLine;
}

} // namespace

void* BlockPool::allocate(std::size_t size) {
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t index = classOf(size);
    const std::size_t bytes = (index + 1) * kLine;
    Pools& p = pools();
    const std::lock_guard<std::mutex> guard(p.lock);
    SizeClass& c = p.classes[index];
    if (FreeBlock* block = c.freed) {
        c.freed = block->next;
        return block;
    }
    if (static_cast<std::size_t>(c.end - c.next) < bytes) {
        // The list grows first, so that a failure there loses no slab.
        p.slabs.push_back(nullptr);
        char* slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t{kLine}));
        p.slabs.back() = slab;
        c.next = slab;
        c.end = slab + kSlabBytes;
    }
    void* block = c.next;
    c.next += bytes;
    return block;
}

void BlockPool::free(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    if (size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    Pools& p = pools();
    const std::lock_guard<std::mutex> guard(p.lock);
    SizeClass& c = p.classes[classOf(size)];
    c.freed = new (block) FreeBlock{c.freed};
}

} // namespace engine
