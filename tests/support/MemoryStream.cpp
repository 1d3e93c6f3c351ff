// The in-memory test stream.
#include "tests/support/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

// Returns the smallest of the requested count, the chunk limit and the bytes left, or 0 once
// closed or at the end; with 10 bytes, position 6 and maxChunk 3, a read of 8 returns 3 and the
// next returns 1.
int MemoryStream::read(void* buffer, unsigned count) {
    if (m_closed) {
        return 0;
    }
    const size_t n = std::min<size_t>({count, m_maxChunk, m_bytes.size() - m_pos});
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
}

// An unknown whence, or a target before 0 or past the end, fails without moving; the end itself is
// allowed, so with 10 bytes seek(-3, kSeekEnd) lands on 7.
bool MemoryStream::seek(int offset, int whence) {
    const long long base = whence == engine::kSeekSet   ? 0
                           : whence == engine::kSeekCur ? static_cast<long long>(m_pos)
                                                        : static_cast<long long>(m_bytes.size());
    const long long target = base + offset;
    if (whence < engine::kSeekSet || whence > engine::kSeekEnd || target < 0 ||
        target > static_cast<long long>(m_bytes.size())) {
        return false;
    }
    m_pos = static_cast<size_t>(target);
    return true;
}

} // namespace testsupport
