// The buffered stream reader.
#include "engine/Reader.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Emptying the buffer first keeps characters read ahead before the close from coming out after it.
void InputStreamReader::close() {
    m_pos = m_end = 0;
    if (m_stream) {
        m_stream->close();
    }
}

bool InputStreamReader::refill() {
    if (!m_stream) {
        return false;
    }
    const int got = m_stream->read(m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
    m_pos = 0;
    // A negative count from the stream is taken as the end, like 0, so m_end never falls below
    // m_pos.
    m_end = got > 0 ? static_cast<unsigned>(got) : 0;
    return m_end > 0;
}

int InputStreamReader::read() {
    if (m_pos == m_end && !refill()) {
        return -1;
    }
    return static_cast<unsigned char>(m_buffer[m_pos++]);
}

std::string_view InputStreamReader::peekBuffered() {
    if (m_pos == m_end && !refill()) {
        return {};
    }
    return {m_buffer.data() + m_pos, m_end - m_pos};
}

void InputStreamReader::skipBuffered(size_t count) {
    // Clamped to the unread characters, so skipping more than peekBuffered showed only empties the
    // buffer.
    m_pos += static_cast<unsigned>(std::min<size_t>(count, m_end - m_pos));
}

int InputStreamReader::read(char* buffer, unsigned count) {
    // Whatever is buffered comes first, so block and character reads can be mixed.
    const unsigned buffered = std::min(count, m_end - m_pos);
    std::memcpy(buffer, m_buffer.data() + m_pos, buffered);
    m_pos += buffered;
    // With 10 buffered and count 100, the 10 are copied and the other 90 come straight from the
    // stream, leaving the buffer empty.
    if (buffered == count || !m_stream) {
        return static_cast<int>(buffered);
    }
    const int got = m_stream->read(buffer + buffered, count - buffered);
    // A failed stream read still returns the buffered characters already copied.
    return static_cast<int>(buffered) + std::max(got, 0);
}

} // namespace engine
