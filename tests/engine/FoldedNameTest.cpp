// Tests of the case-blind name hash and comparison: they must agree with toLowerCopy on every length
// and byte kind, including the CP1252 letters above 0x7F and the bytes next to the ASCII letters.
#include "engine/FoldedName.h"

#include "engine/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const engine::FoldedNameHash kHash;
const engine::FoldedNameEqual kEqual;

// A name of length bytes drawn from an alphabet that mixes ASCII capitals and their neighbours,
// CP1252 capitals and small letters, and bytes with no other case.
std::string nameOf(uint64_t seed, size_t length) {
    static const char kAlphabet[] = "Aa@[`{Zz_09\xC0\xE0\xD7\xF7\xDF\x8A\x9A\x9F\xFF\xDE\xFE";
    std::string name;
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        name += kAlphabet[(seed >> 33) % (sizeof kAlphabet - 1)];
    }
    return name;
}

TEST(FoldedNameTest, AgreesWithToLowerCopyOnEveryLengthAndByteKind) {
    for (size_t length = 0; length <= 40; ++length) {
        for (uint64_t seed = 0; seed < 200; ++seed) {
            const std::string a = nameOf(seed, length);
            const std::string b = nameOf(seed * 7 + length, length);
            const std::string lowered = engine::toLowerCopy(a);
            SCOPED_TRACE(testing::Message() << "length " << length << " seed " << seed);
            EXPECT_EQ(kHash(a), kHash(lowered));
            EXPECT_TRUE(kEqual(a, lowered));
            EXPECT_TRUE(kEqual(lowered, a));
            EXPECT_EQ(kEqual(a, b), lowered == engine::toLowerCopy(b));
        }
    }
}

TEST(FoldedNameTest, TellsApartNamesThatDifferInOneByteOrInLength) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Cell_Grass_001", "cell_grass_001", true},
        {"Cell_Grass_001", "cell_grass_002", false},
        {"@", "`", false},        // 0x40 and 0x60 are no letters
        {"[", "{", false},        // 0x5B and 0x7B neither
        {"\xD7", "\xF7", false},  // the multiplication and division signs
        {"\xC0x", "\xE0X", true}, // A grave
        {"\x9F", "\xFF", true},   // Y diaeresis
        {"abc", "abcd", false},
        {"abcdefgh", "abcdefgH", true},
        {"abcdefghi", "abcdefghj", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(kEqual(c.a, c.b), c.equal);
        if (c.equal) {
            EXPECT_EQ(kHash(c.a), kHash(c.b));
        }
    }
}

TEST(FoldedNameTest, ATableOfLoweredNamesFindsThemInAnyCase) {
    std::unordered_map<std::string, int, engine::FoldedNameHash, engine::FoldedNameEqual> table;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("Cell_Grass_" + std::to_string(i));
        table[engine::toLowerCopy(names.back())] = i;
    }
    for (int i = 0; i < 300; ++i) {
        const auto found = table.find(names[static_cast<size_t>(i)]);
        ASSERT_NE(found, table.end()) << names[static_cast<size_t>(i)];
        EXPECT_EQ(found->second, i);
    }
    EXPECT_EQ(table.find("Cell_Grass_300"), table.end());
}

} // namespace
