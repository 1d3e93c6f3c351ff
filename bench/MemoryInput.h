// An input stream over bytes the benchmark keeps in memory, so that a measured load reads no file.
#pragma once

#include "engine/InputStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace bench {

// bytes is borrowed and must outlive the stream.
class MemoryInput final : public engine::InputStream {
public:
    explicit MemoryInput(const std::string& bytes) : m_bytes(bytes) {}
    int read(void* buffer, unsigned count) override {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    void close() override {}

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

} // namespace bench
