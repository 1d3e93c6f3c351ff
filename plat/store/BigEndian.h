// SQLite's file format stores its integers most significant byte first.
#pragma once

#include <cstdint>

namespace plat {

inline std::uint32_t bigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
}

inline std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return bigEndian16(bytes) << 16 | bigEndian16(bytes + 2);
}

} // namespace plat
