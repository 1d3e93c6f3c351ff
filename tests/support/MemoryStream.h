// A seekable input stream over bytes held in memory, for feeding readers and parsers in tests.
#pragma once

#include "engine/InputStream.h"

#include <string>

namespace testsupport {

class MemoryStream : public engine::RandomAccessInputStream {
public:
    // maxChunk limits how many bytes one read delivers, to exercise callers that must loop.
    explicit MemoryStream(std::string bytes, unsigned maxChunk = 0xffffffffu)
        : m_bytes(std::move(bytes)), m_maxChunk(maxChunk) {}

    int read(void* buffer, unsigned count) override;
    void close() override { m_closed = true; }
    bool seek(int offset, int whence) override;
    int tell() override { return static_cast<int>(m_pos); }

    bool isClosed() const { return m_closed; }

private:
    std::string m_bytes;
    unsigned m_maxChunk;
    size_t m_pos = 0;
    bool m_closed = false;
};

} // namespace testsupport
