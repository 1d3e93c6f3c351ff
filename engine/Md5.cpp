// MD5's compression loop and padding. The rounds are written out in full so the compiler keeps the
// four chaining words and the sixteen message words in registers.
#include "engine/Md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {

namespace {

// Each step adds its round function, one message word and one sine constant, rotates, and adds
// the word before it. The round functions are in the forms that leave the fewest operations
// waiting on b, the word the previous step has only just produced.
[[gnu::always_inline]] inline void stepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t,
                                         int s) {
    // The round-one function picks each bit from c where b has a 1 and from d where b has a 0, so
    // c ^ d is ready before b arrives.
    a += x + t + (d ^ (b & (c ^ d)));
    a = std::rotl(a, s) + b;
}

[[gnu::always_inline]] inline void stepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t,
                                         int s) {
    // (b & d) | (c & ~d) as a sum: the two halves never share a set bit, and c & ~d is ready early.
    a += x + t + (c & ~d);
    a += b & d;
    a = std::rotl(a, s) + b;
}

[[gnu::always_inline]] inline void stepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t,
                                         int s) {
    // Round three's function is the parity of the three words; c ^ d does not wait on b, so only
    // one XOR follows b.
    a += x + t + ((c ^ d) ^ b);
    a = std::rotl(a, s) + b;
}

[[gnu::always_inline]] inline void stepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t,
                                         int s) {
    // Round four's function: c XOR (b OR NOT d).
    a += x + t + (c ^ (b | ~d));
    a = std::rotl(a, s) + b;
}

// Reads four bytes with the first as the lowest, on any host: bytes 01 02 03 04 give 0x04030201.
// The memcpy reads from any address, aligned or not.
inline uint32_t loadLittleEndian(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    }
    return v;
}

} // namespace

// blocks must hold 64 × blockCount bytes. A count of 0 writes state back unchanged. The four words
// stay in locals across all blocks and are stored only once, at the end.
void Md5::transform(Md5Words& state, const uint8_t* blocks, size_t blockCount) {
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    for (; blockCount > 0; --blockCount, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) {
            x[i] = loadLittleEndian(blocks + 4 * i);
        }
        // Kept so the block's result can be added back after the 64 steps.
        const uint32_t a0 = a;
        const uint32_t b0 = b;
        const uint32_t c0 = c;
        const uint32_t d0 = d;

        // Within each round the word updated cycles a, d, c, b. The b argument of each step is
        // therefore the word the step before it produced. Round one takes the message words in
        // order.
        stepF(a, b, c, d, x[0], 0xd76aa478u, 7);
        stepF(d, a, b, c, x[1], 0xe8c7b756u, 12);
        stepF(c, d, a, b, x[2], 0x242070dbu, 17);
        stepF(b, c, d, a, x[3], 0xc1bdceeeu, 22);
        stepF(a, b, c, d, x[4], 0xf57c0fafu, 7);
        stepF(d, a, b, c, x[5], 0x4787c62au, 12);
        stepF(c, d, a, b, x[6], 0xa8304613u, 17);
        stepF(b, c, d, a, x[7], 0xfd469501u, 22);
        stepF(a, b, c, d, x[8], 0x698098d8u, 7);
        stepF(d, a, b, c, x[9], 0x8b44f7afu, 12);
        stepF(c, d, a, b, x[10], 0xffff5bb1u, 17);
        stepF(b, c, d, a, x[11], 0x895cd7beu, 22);
        stepF(a, b, c, d, x[12], 0x6b901122u, 7);
        stepF(d, a, b, c, x[13], 0xfd987193u, 12);
        stepF(c, d, a, b, x[14], 0xa679438eu, 17);
        stepF(b, c, d, a, x[15], 0x49b40821u, 22);

        // Round two takes message words starting at 1 and stepping by 5 modulo 16: 1, 6, 11, 0, 5,
        // and so on.
        stepG(a, b, c, d, x[1], 0xf61e2562u, 5);
        stepG(d, a, b, c, x[6], 0xc040b340u, 9);
        stepG(c, d, a, b, x[11], 0x265e5a51u, 14);
        stepG(b, c, d, a, x[0], 0xe9b6c7aau, 20);
        stepG(a, b, c, d, x[5], 0xd62f105du, 5);
        stepG(d, a, b, c, x[10], 0x02441453u, 9);
        stepG(c, d, a, b, x[15], 0xd8a1e681u, 14);
        stepG(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
        stepG(a, b, c, d, x[9], 0x21e1cde6u, 5);
        stepG(d, a, b, c, x[14], 0xc33707d6u, 9);
        stepG(c, d, a, b, x[3], 0xf4d50d87u, 14);
        stepG(b, c, d, a, x[8], 0x455a14edu, 20);
        stepG(a, b, c, d, x[13], 0xa9e3e905u, 5);
        stepG(d, a, b, c, x[2], 0xfcefa3f8u, 9);
        stepG(c, d, a, b, x[7], 0x676f02d9u, 14);
        stepG(b, c, d, a, x[12], 0x8d2a4c8au, 20);

        // Round three starts at word 5 and steps by 3 modulo 16: 5, 8, 11, 14, 1, and so on.
        stepH(a, b, c, d, x[5], 0xfffa3942u, 4);
        stepH(d, a, b, c, x[8], 0x8771f681u, 11);
        stepH(c, d, a, b, x[11], 0x6d9d6122u, 16);
        stepH(b, c, d, a, x[14], 0xfde5380cu, 23);
        stepH(a, b, c, d, x[1], 0xa4beea44u, 4);
        stepH(d, a, b, c, x[4], 0x4bdecfa9u, 11);
        stepH(c, d, a, b, x[7], 0xf6bb4b60u, 16);
        stepH(b, c, d, a, x[10], 0xbebfbc70u, 23);
        stepH(a, b, c, d, x[13], 0x289b7ec6u, 4);
        stepH(d, a, b, c, x[0], 0xeaa127fau, 11);
        stepH(c, d, a, b, x[3], 0xd4ef3085u, 16);
        stepH(b, c, d, a, x[6], 0x04881d05u, 23);
        stepH(a, b, c, d, x[9], 0xd9d4d039u, 4);
        stepH(d, a, b, c, x[12], 0xe6db99e5u, 11);
        stepH(c, d, a, b, x[15], 0x1fa27cf8u, 16);
        stepH(b, c, d, a, x[2], 0xc4ac5665u, 23);

        // Round four starts at word 0 and steps by 7 modulo 16: 0, 7, 14, 5, 12, and so on.
        stepI(a, b, c, d, x[0], 0xf4292244u, 6);
        stepI(d, a, b, c, x[7], 0x432aff97u, 10);
        stepI(c, d, a, b, x[14], 0xab9423a7u, 15);
        stepI(b, c, d, a, x[5], 0xfc93a039u, 21);
        stepI(a, b, c, d, x[12], 0x655b59c3u, 6);
        stepI(d, a, b, c, x[3], 0x8f0ccc92u, 10);
        stepI(c, d, a, b, x[10], 0xffeff47du, 15);
        stepI(b, c, d, a, x[1], 0x85845dd1u, 21);
        stepI(a, b, c, d, x[8], 0x6fa87e4fu, 6);
        stepI(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
        stepI(c, d, a, b, x[6], 0xa3014314u, 15);
        stepI(b, c, d, a, x[13], 0x4e0811a1u, 21);
        stepI(a, b, c, d, x[4], 0xf7537e82u, 6);
        stepI(d, a, b, c, x[11], 0xbd3af235u, 10);
        stepI(c, d, a, b, x[2], 0x2ad7d2bbu, 15);
        stepI(b, c, d, a, x[9], 0xeb86d391u, 21);

        // Adds the block's result to the words it started from, modulo 2^32.
        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state = {a, b, c, d};
}

// The bytes already buffered are m_byteCount modulo 64, so the count needs no field of its own.
// For example, with 60 bytes buffered, 100 new bytes fill the block with 4 and fold it. One whole
// block of 64 then goes straight from the caller, and 32 bytes are buffered. The new count, 160,
// gives 160 % 64 = 32 again.
void Md5::update(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t used = static_cast<size_t>(m_byteCount % 64);
    m_byteCount += size;
    if (used != 0) {
        const size_t take = std::min(size, 64 - used);
        std::memcpy(m_block.data() + used, bytes, take);
        bytes += take;
        size -= take;
        used += take;
        // The block is still short; every new byte is already in it.
        if (used < 64) {
            return;
        }
        transform(m_state, m_block.data(), 1);
    }
    // Whole blocks go straight from the caller's bytes.
    const size_t whole = size / 64;
    if (whole != 0) {
        transform(m_state, bytes, whole);
        bytes += whole * 64;
        size -= whole * 64;
    }
    // The tail is under 64 bytes and goes to the start of the buffer, matching the new count
    // modulo 64.
    if (size != 0) {
        std::memcpy(m_block.data(), bytes, size);
    }
}

// Padding is one 0x80 byte, zeros up to offset 56, then the bit count. For 55 buffered bytes the
// 0x80 lands at 55, leaving 56 used, and one block suffices. For 56 bytes, 57 are used, so that
// block is zero-filled and folded, and a second block carries the zeros and the count.
Md5Digest Md5::finish() {
    // The bit count is taken modulo 2^64, as the algorithm defines it.
    const uint64_t bitCount = m_byteCount * 8;
    size_t used = static_cast<size_t>(m_byteCount % 64);
    m_block[used++] = 0x80;
    if (used > 56) {
        std::memset(m_block.data() + used, 0, 64 - used);
        transform(m_state, m_block.data(), 1);
        used = 0;
    }
    std::memset(m_block.data() + used, 0, 56 - used);
    // The bit count is written little-endian: its lowest byte goes to offset 56.
    for (int i = 0; i < 8; ++i) {
        m_block[56 + i] = static_cast<uint8_t>(bitCount >> (8 * i));
    }
    transform(m_state, m_block.data(), 1);

    Md5Digest digest;
    // Each state word gives four digest bytes, lowest first: digest[i] is byte i % 4 of word i /
    // 4.
    for (int i = 0; i < 16; ++i) {
        digest[i] = static_cast<uint8_t>(m_state[i / 4] >> (8 * (i % 4)));
    }
    // Resets the context so it can hash a new message from its own start words.
    m_state = m_start;
    m_byteCount = 0;
    return digest;
}

// One-shot form: a fresh context from kStartWords, one update, then finish.
Md5Digest Md5::digest(const void* data, size_t size) {
    Md5 md5;
    md5.update(data, size);
    return md5.finish();
}

} // namespace engine
