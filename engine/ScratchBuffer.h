// The process-wide pool of 2048-character scratch buffers that text utilities format into.
#pragma once

#include <cstddef>

namespace engine {

inline constexpr size_t kScratchBufferSize = 2048;
inline constexpr int kScratchBufferCount = 20;

// A free buffer of kScratchBufferSize characters whose first character is 0. When all pooled
// buffers are in use, a heap buffer of the same size is handed out instead.
char* acquireScratchBuffer();
// Gives a buffer back; an address that was not handed out is ignored.
void releaseScratchBuffer(char* buffer);

// The largest number of pooled buffers ever in use at once (the engine logs it at shutdown).
int scratchBufferHighWater();

// Holds one acquired buffer for a scope, releasing it also when an exception passes.
class ScratchBuffer {
public:
    ScratchBuffer() : m_buffer(acquireScratchBuffer()) {}
    ~ScratchBuffer() { releaseScratchBuffer(m_buffer); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    char* get() const { return m_buffer; }
    static constexpr size_t size() { return kScratchBufferSize; }

private:
    char* m_buffer;
};

} // namespace engine
