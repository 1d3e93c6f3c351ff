// Reading blocks of bytes in memory.
#include "data/BufferReader.h"

#include "engine/PersistKey.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void BufferReader::setBlock(const void* data, unsigned size) {
    m_data = static_cast<const unsigned char*>(data);
    m_size = data ? size : 0;
    m_position = 0;
}

int BufferReader::read(void* buffer, unsigned count) {
    if (!m_data || !buffer) {
        return 0;
    }
    // An int result cannot say more than INT_MAX bytes.
    const unsigned available = std::min({count, m_size - m_position, static_cast<unsigned>(INT32_MAX)});
    std::memcpy(buffer, m_data + m_position, available);
    m_position += available;
    return static_cast<int>(available);
}

PersistKeyReader::PersistKeyReader(engine::PersistKey* key, const std::string& name) {
    if (!key) {
        return;
    }
    const int size = key->getBinary(name, nullptr, 0);
    if (size <= 0) {
        return;
    }
    m_copy.resize(static_cast<size_t>(size));
    // The value may have changed in between; a read that fails leaves no block.
    if (key->getBinary(name, m_copy.data(), size) != size) {
        m_copy.clear();
        return;
    }
    setBlock(m_copy.data(), static_cast<unsigned>(m_copy.size()));
}
