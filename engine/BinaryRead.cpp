// Little-endian assembly of stream bytes.
#include "engine/BinaryRead.h"

#include <array>

namespace engine {

namespace {

template <typename T>
bool readLittleEndian(InputStream& stream, T& out) {
    std::array<unsigned char, sizeof(T)> bytes{};
    unsigned got = 0;
    // A stream may deliver fewer bytes than asked without being at its end.
    while (got < bytes.size()) {
        const int n = stream.read(bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
        if (n <= 0) {
            break;
        }
        got += static_cast<unsigned>(n);
    }
    T value = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        value |= static_cast<T>(bytes[i]) << (8 * i);
    }
    out = value;
    return got == bytes.size();
}

} // namespace

bool readUInt32(InputStream& stream, uint32_t& out) {
    return readLittleEndian(stream, out);
}

bool readUInt64(InputStream& stream, uint64_t& out) {
    return readLittleEndian(stream, out);
}

} // namespace engine
