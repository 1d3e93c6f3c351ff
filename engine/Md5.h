// The archive digest: MD5's blocks, rounds and padding, started from this system's own chaining
// words. Archives and the registry's value digests both use it, so the start words live here only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

using Md5Words = std::array<uint32_t, 4>;
using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
public:
    // The chaining words every archive and value digest starts from: the bytes of
    // "QuillamoorDigest" as four little-endian words. Changing them invalidates every archive and
    // every stored value digest.
    static constexpr Md5Words kStartWords = {0x6c697551u, 0x6f6d616cu, 0x6944726fu, 0x74736567u};

    Md5() : Md5(kStartWords) {}
    // Another start exists so the rounds can be checked against published MD5 vectors.
    explicit Md5(const Md5Words& start) : m_start(start), m_state(start) {}

    void update(const void* data, size_t size);
    // Pads, returns the digest, and starts the context over from its start words.
    Md5Digest finish();

    // The digest of one block of bytes, from kStartWords.
    static Md5Digest digest(const void* data, size_t size);

    // The block step: folds blockCount consecutive 64-byte blocks into state.
    static void transform(Md5Words& state, const uint8_t* blocks, size_t blockCount);

private:
    Md5Words m_start;
    Md5Words m_state;
    uint64_t m_byteCount = 0;
    std::array<uint8_t, 64> m_block{};
};

} // namespace engine
