// The CP1252 fall-back of the case-blind name hash and comparison.
#include "engine/FoldedName.h"

#include "engine/Text.h"

namespace engine::folded {

uint64_t lowerBytes(uint64_t word) {
    unsigned char bytes[8];
    std::memcpy(bytes, &word, 8);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(toLowerChar(static_cast<char>(byte)));
    }
    std::memcpy(&word, bytes, 8);
    return word;
}

} // namespace engine::folded
