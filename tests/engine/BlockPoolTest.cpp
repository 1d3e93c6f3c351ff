// Tests of the node heap: blocks start on a cache line and never overlap, a freed block serves the
// next request of its class, a fresh slab is handed out in order, large blocks pass through to the
// ordinary heap, and threads allocating at once never share a block.
#include "engine/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using engine::BlockPool;

struct Block {
    unsigned char* at;
    size_t size;
};

bool holds(const Block& b, unsigned char fill) {
    return std::all_of(b.at, b.at + b.size, [fill](unsigned char c) { return c == fill; });
}

TEST(BlockPoolTest, BlocksStartOnALineAndKeepTheirWholeSize) {
    const size_t sizes[] = {1, 8, 63, 64, 65, 120, 128, 129, 200, 511, 512, 513, 4000};
    std::vector<Block> blocks;
    for (int round = 0; round < 20; ++round) {
        for (size_t size : sizes) {
            auto* at = static_cast<unsigned char*>(BlockPool::allocate(size));
            ASSERT_NE(at, nullptr);
            if (size <= BlockPool::kLargest) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % BlockPool::kLine, 0u) << "size " << size;
            }
            std::memset(at, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.push_back({at, size});
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(holds(blocks[i], static_cast<unsigned char>(i & 0xFF))) << "block " << i << " was overwritten";
        BlockPool::free(blocks[i].at, blocks[i].size);
    }
}

TEST(BlockPoolTest, AFreedBlockServesTheNextRequestOfItsClass) {
    void* a = BlockPool::allocate(100);
    void* b = BlockPool::allocate(100);
    BlockPool::free(a, 100);
    void* other = BlockPool::allocate(300); // another class leaves it alone
    EXPECT_EQ(BlockPool::allocate(128), a);  // 100 and 128 share a class
    BlockPool::free(a, 128);
    BlockPool::free(b, 100);
    BlockPool::free(other, 300);
    BlockPool::free(nullptr, 100);
}

TEST(BlockPoolTest, AFreshSlabIsHandedOutInOrder) {
    // Two slabs' worth: whatever the class's free list held, at least one slab is carved afresh.
    constexpr size_t kSize = 192;
    constexpr size_t kPerSlab = BlockPool::kSlabBytes / kSize;
    std::vector<uintptr_t> at;
    for (size_t i = 0; i < 2 * kPerSlab; ++i) {
        at.push_back(reinterpret_cast<uintptr_t>(BlockPool::allocate(kSize)));
    }
    size_t adjacent = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        adjacent += at[i] - at[i - 1] == kSize;
    }
    EXPECT_GE(adjacent, kPerSlab - 1);
    for (uintptr_t a : at) {
        BlockPool::free(reinterpret_cast<void*>(a), kSize);
    }
}

TEST(BlockPoolTest, ThreadsAllocatingAtOnceNeverShareABlock) {
    constexpr int kThreads = 4;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            const auto fill = static_cast<unsigned char>(t + 1);
            std::vector<Block> live;
            for (int i = 0; i < 5000; ++i) {
                const size_t size = 16 + static_cast<size_t>((i * 37 + t) % 480);
                auto* at = static_cast<unsigned char*>(BlockPool::allocate(size));
                std::memset(at, fill, size);
                live.push_back({at, size});
                if (i % 3 == 2) {
                    // Free an older block, so that blocks move between the threads' uses.
                    const Block old = live[live.size() / 2];
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(live.size() / 2));
                    failures[t] += !holds(old, fill);
                    BlockPool::free(old.at, old.size);
                }
            }
            for (const Block& b : live) {
                failures[t] += !holds(b, fill);
                BlockPool::free(b.at, b.size);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

} // namespace
