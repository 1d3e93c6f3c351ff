// Hashing and comparing names without regard to CP1252 letter case, so a table keyed by
// lower-cased names answers a look-up in any case without building a lowered copy first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine {

namespace folded {

inline constexpr uint64_t kHighBits = 0x8080808080808080u;
inline constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

// The eight bytes of word lowered one by one with the CP1252 table: the rare word with a byte
// above 0x7F, whose letters the ASCII shortcut does not know.
uint64_t lowerBytes(uint64_t word);

inline uint64_t load8(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

inline uint64_t load4(const char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// The last count bytes (1 to 8) of a name of size bytes at least 8, or of the whole name when it is
// shorter, as one word. Fixed-size loads, which may overlap, keep the library's memcpy out; for a
// given size the word still holds every byte, so equal words mean equal bytes.
inline uint64_t loadTail(const char* name, size_t size) {
    if (size >= 8) {
        return load8(name + size - 8);
    }
    if (size >= 4) {
        return load4(name) | load4(name + size - 4) << 32;
    }
    const auto byte = [name](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(name[i])); };
    return size == 0 ? 0 : byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

// The word as toLower would leave its bytes. Pure ASCII words lower all their capitals at once:
// a byte's top bit, after adding 0x3F and 0x25, tells whether it is at least 'A' and beyond 'Z'
// (no carry crosses bytes below 0x80).
inline uint64_t lower(uint64_t word) {
    if (word & kHighBits) {
        return lowerBytes(word);
    }
    const uint64_t atLeastA = word + 0x3f3f3f3f3f3f3f3fu;
    const uint64_t beyondZ = word + 0x2525252525252525u;
    return word | ((atLeastA & ~beyondZ & kHighBits) >> 2);
}

} // namespace folded

// Equal for names that toLowerCopy makes equal. Deliberately not noexcept: libstdc++ then keeps
// each node's hash, so a look-up compares hashes before names and never hashes stored keys again.
struct FoldedNameHash {
    size_t operator()(std::string_view name) const {
        const size_t size = name.size();
        uint64_t hash = size * folded::kMultiplier;
        for (size_t i = 8; i < size; i += 8) {
            hash = (hash ^ folded::lower(folded::load8(name.data() + i - 8))) * folded::kMultiplier;
            hash ^= hash >> 32;
        }
        hash = (hash ^ folded::lower(folded::loadTail(name.data(), size))) * folded::kMultiplier;
        hash ^= hash >> 29;
        hash *= 0xbf58476d1ce4e5b9u;
        return static_cast<size_t>(hash ^ (hash >> 32));
    }
};

// True when toLowerCopy would make the two names equal.
struct FoldedNameEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t size = a.size();
        if (size != b.size()) {
            return false;
        }
        for (size_t i = 8; i < size; i += 8) {
            if (folded::lower(folded::load8(a.data() + i - 8)) != folded::lower(folded::load8(b.data() + i - 8))) {
                return false;
            }
        }
        return folded::lower(folded::loadTail(a.data(), size)) == folded::lower(folded::loadTail(b.data(), size));
    }
};

} // namespace engine
