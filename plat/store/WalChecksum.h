// The write-ahead log's fixed layout and its running checksum.
#pragma once

#include "plat/store/BigEndian.h"

#include <cstddef>
#include <cstdint>

namespace plat {

// The magic's low bit says whether the checksum's words are read big-endian.
constexpr std::uint32_t kWalMagic = 0x377f0682;
constexpr std::uint32_t kWalVersion = 3007000;
constexpr std::uint64_t kWalHeaderSize = 32;
constexpr std::uint64_t kWalFrameHeaderSize = 24;

// Pairs of 32-bit words summed into two running words; each part of the log is summed on from the sum before it.
struct WalChecksum {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;

    bool operator==(const WalChecksum&) const = default;

    // The checksum stored at these 8 bytes.
    static WalChecksum stored(const std::uint8_t* at) { return {bigEndian32(at), bigEndian32(at + 4)}; }

    // This sum run on over size bytes (a multiple of 8, as every summed part of the log is).
    WalChecksum add(const std::uint8_t* bytes, std::size_t size, bool bigEndianWords) const {
        WalChecksum sum = *this;
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            std::uint32_t x0 = bigEndian32(bytes + at);
            std::uint32_t x1 = bigEndian32(bytes + at + 4);
            if (!bigEndianWords) {
                x0 = __builtin_bswap32(x0);
                x1 = __builtin_bswap32(x1);
            }
            sum.s0 += x0 + sum.s1;
            sum.s1 += x1 + sum.s0;
        }
        return sum;
    }
};

} // namespace plat
