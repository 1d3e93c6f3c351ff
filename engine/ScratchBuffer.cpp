// The scratch buffer pool: twenty fixed buffers handed out last-released-first, with heap buffers
// of the same size once all twenty are taken.
#include "engine/ScratchBuffer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct ScratchPool {
    std::mutex mutex;
    char buffers[kScratchBufferCount][kScratchBufferSize];
    bool inUse[kScratchBufferCount] = {};
    // Indices of free buffers; the top is handed out next, so a released buffer is reused first
    // while it is still warm in the cache.
    int freeStack[kScratchBufferCount];
    int freeCount = kScratchBufferCount;
    int inUseCount = 0;
    int highWater = 0;
    // Overflow buffers currently handed out; kept so that release can tell them from foreign
    // addresses and free them.
    std::vector<std::unique_ptr<char[]>> heapBuffers;

    ScratchPool() {
        // Buffer 0 on top: a fresh pool hands out buffers 0, 1, 2, ... in order.
        for (int i = 0; i < kScratchBufferCount; ++i) {
            freeStack[i] = kScratchBufferCount - 1 - i;
        }
    }
};

ScratchPool& pool() {
    static ScratchPool instance;
    return instance;
}

} // namespace

char* acquireScratchBuffer() {
    ScratchPool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.freeCount == 0) {
        // make_unique value-initialises, so the first character is already 0.
        p.heapBuffers.push_back(std::make_unique<char[]>(kScratchBufferSize));
        return p.heapBuffers.back().get();
    }
    const int index = p.freeStack[--p.freeCount];
    p.inUse[index] = true;
    p.inUseCount += 1;
    p.highWater = std::max(p.highWater, p.inUseCount);
    p.buffers[index][0] = '\0';
    return p.buffers[index];
}

void releaseScratchBuffer(char* buffer) {
    if (buffer == nullptr) {
        return;
    }
    ScratchPool& p = pool();
    std::lock_guard lock(p.mutex);
    for (int i = 0; i < kScratchBufferCount; ++i) {
        if (p.buffers[i] == buffer) {
            // A second release of the same buffer is ignored, so it can never be handed out twice.
            if (p.inUse[i]) {
                p.inUse[i] = false;
                p.inUseCount -= 1;
                p.freeStack[p.freeCount++] = i;
            }
            return;
        }
    }
    auto heap = std::find_if(p.heapBuffers.begin(), p.heapBuffers.end(),
                             [buffer](const std::unique_ptr<char[]>& b) { return b.get() == buffer; });
    if (heap != p.heapBuffers.end()) {
        p.heapBuffers.erase(heap);
    }
}

int scratchBufferHighWater() {
    ScratchPool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.highWater;
}

} // namespace engine
