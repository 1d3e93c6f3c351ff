// Tests of the CP1252 and UTF-8 conversions at the desktop's edge.
#include "plat/Cp1252.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// All 256 byte values, the zero byte included, which a std::string holds like any other.
TEST(Cp1252Test, EveryByteSurvivesTheWayThroughUtf8) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // A round trip must give back every byte unchanged.
    EXPECT_EQ(plat::cp1252FromUtf8(plat::utf8FromCp1252(all)), all);
}

TEST(Cp1252Test, BytesBecomeTheCharactersTheCodePageGivesThem) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    // Each pair is checked in both directions.
    const Case cases[] = {
        {"A~", "A~"},
        {"\x80", "\xE2\x82\xAC"},         // euro sign
        {"\x85", "\xE2\x80\xA6"},         // ellipsis
        {"\x99", "\xE2\x84\xA2"},         // trade mark
        {"\x9F", "\xC5\xB8"},             // Y with diaeresis
        {"\x81\x9D", "\xC2\x81\xC2\x9D"}, // undefined in the code page: the C1 controls of the same number
        {"\xA0", "\xC2\xA0"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::utf8FromCp1252(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(plat::cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
    }
}

// Only UTF-8 to CP1252 is checked: what cannot be converted is dropped, and the characters around
// it are kept.
TEST(Cp1252Test, CharactersOutsideTheCodePageAndMalformedUtf8AreDropped) {
    struct Case {
        std::string utf8;
        std::string cp1252;
        const char* what;
    };
    const Case cases[] = {
        {"a\xE2\x86\x92z", "az", "an arrow"},
        {"\xE4\xB8\xAD", "", "a CJK character"},
        {"\xF0\x9F\x98\x80!", "!", "a character past the BMP"},
        {"\xC2\x80", "", "the C1 control U+0080, which the code page does not hold"},
        {"\x80x", "x", "a stray continuation byte"},
        {"\xC3x", "x", "a lead byte without its continuation"},
        {"\xE2\x82x", "x", "a three-byte sequence cut short"},
        {"ab\xC3", "ab", "a sequence cut off by the end"},
        {"\xC0\xAF", "", "an over-long slash"},
        {"\xE0\x80\xAF", "", "an over-long three-byte slash"},
        {"\xED\xA0\x80", "", "a surrogate"},
        {"\xF4\x90\x80\x80", "", "a value past U+10FFFF"},
        {"\xFE\xFF", "", "bytes that never occur in UTF-8"},
    };
    // The case's description goes with any failure.
    for (const Case& c : cases) {
        EXPECT_EQ(plat::cp1252FromUtf8(c.utf8), c.cp1252) << c.what;
    }
}

} // namespace
