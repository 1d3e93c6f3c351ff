// BufferReader and PersistKeyReader: input streams over a block of bytes in memory, and over a copy
// of a persisted key's byte value.
#pragma once

#include "engine/InputStream.h"

#include <string>
#include <vector>

namespace engine {
class PersistKey;
}

class BufferReader : public engine::InputStream {
public:
    // No block: every read returns 0.
    BufferReader() = default;
    // data is not owned and must outlive the reader (or its close).
    BufferReader(const void* data, unsigned size) { setBlock(data, size); }

    int read(void* buffer, unsigned count) override;
    // Forgets the block; frees nothing.
    void close() override { setBlock(nullptr, 0); }

protected:
    void setBlock(const void* data, unsigned size);

private:
    const unsigned char* m_data = nullptr;
    unsigned m_size = 0;
    unsigned m_position = 0;
};

class PersistKeyReader : public BufferReader {
public:
    // Copies the byte value name of key; a missing or empty value, or one of another type, gives a
    // reader with no block.
    PersistKeyReader(engine::PersistKey* key, const std::string& name);

private:
    std::vector<unsigned char> m_copy;
};
