// The archive digest: the MD5 rounds against RFC 1321's vectors, and the digest from this
// system's start words against values computed independently (OpenSSL's MD5 with its chaining
// words overwritten, and a separate plain implementation of RFC 1321).
#include "engine/Md5.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// These are the standard initial chaining words of RFC 1321, so a context started from them
// computes plain MD5 and the RFC's published vectors apply.
constexpr engine::Md5Words kRfcStartWords = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// Renders each digest byte, in order, as two lower-case hex digits; the three-byte buffer holds
// both digits plus the terminator that snprintf always writes.
std::string hex(const engine::Md5Digest& digest) {
    std::string text;
    for (uint8_t b : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// Runs one context from the given start words over the whole text in a single update, then formats
// the finished digest.
std::string digestFrom(const engine::Md5Words& start, const std::string& text) {
    engine::Md5 md5(start);
    md5.update(text.data(), text.size());
    return hex(md5.finish());
}

struct Vector {
    std::string input;
    const char* expected;
};

// The vectors run from empty input to a million bytes, so padding alone, a partial block and many
// whole 64-byte blocks are all exercised.
TEST(Md5Test, Rfc1321Vectors) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    // The failure message gives the input's length, which identifies the vector without printing a
    // million-byte string.
    for (const Vector& v : vectors) {
        EXPECT_EQ(digestFrom(kRfcStartWords, v.input), v.expected) << "length " << v.input.size();
    }
}

TEST(Md5Test, SystemStartWords) {
    // Lengths 55 to 65 put the padding on either side of a block boundary.
    const Vector vectors[] = {
        {"", "89932075ff0d5bd6c96f718faf5deb96"},
        {"a", "5b92c7cd22445d6748c04cb612fba744"},
        {"abc", "b0eb8d08859aa15023e7342baf73c7b4"},
        {"message digest", "ea5ff52255a8b965f0d7341ce538e75f"},
        {std::string(55, 'a'), "dda41797e554cfe0848802cc56141333"},
        {std::string(56, 'a'), "984f7dffc950260f0b4a14af16959d20"},
        {std::string(63, 'a'), "3dbebc21f9a2c23e0097a480718be30e"},
        {std::string(64, 'a'), "5b6a50d9269e8456c681a141dc66c854"},
        {std::string(65, 'a'), "95bf511f3db604ede016a7262391b059"},
        {std::string(1000000, 'a'), "16fcf2ac689c5ee049e7be81975f8ba1"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(digestFrom(engine::Md5::kStartWords, v.input), v.expected) << "length " << v.input.size();
        // The one-shot digest must match a context started from kStartWords, which ties digest to
        // the system's start words rather than the RFC's.
        EXPECT_EQ(hex(engine::Md5::digest(v.input.data(), v.input.size())), v.expected);
    }
}

TEST(Md5Test, ChunksGiveTheDigestOfTheWhole) {
    // Because 131 is odd, every run of 256 consecutive indices yields each byte value once, so the
    // input contains zero bytes and high bytes.
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 131 + 7);
    }
    const engine::Md5Digest whole = engine::Md5::digest(bytes.data(), bytes.size());
    // Chunk sizes of 63, 64 and 65 end updates just before, on and just after a block boundary,
    // while 1 and 3 leave a partial block buffered between most calls.
    for (size_t chunk : {1u, 3u, 55u, 63u, 64u, 65u, 999u}) {
        engine::Md5 md5;
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            // The last call gets only the bytes that are left: with chunks of 3, the call at
            // offset 999 passes a single byte.
            md5.update(bytes.data() + at, std::min(chunk, bytes.size() - at));
        }
        EXPECT_EQ(md5.finish(), whole) << "chunks of " << chunk;
        // A finished context starts over.
        md5.update(bytes.data(), bytes.size());
        // The second digest must equal the whole-input digest, so bytes from before finish may not
        // leak into the next run.
        EXPECT_EQ(md5.finish(), whole) << "chunks of " << chunk;
    }
}

} // namespace
