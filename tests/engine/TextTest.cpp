// Tests of the scratch buffer pool and the text utilities.
#include "engine/Text.h"

#include "engine/ScratchBuffer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Takes every pooled buffer, so a test sees the pool's hand-out order from a known state.
class ScratchPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (char*& buffer : m_pooled) {
            buffer = engine::acquireScratchBuffer();
        }
    }
    void TearDown() override {
        for (char* buffer : m_pooled) {
            engine::releaseScratchBuffer(buffer);
        }
    }

    std::array<char*, engine::kScratchBufferCount> m_pooled{};
};

TEST_F(ScratchPoolTest, ReleasedBuffersComeBackLastReleasedFirst) {
    EXPECT_EQ(std::set<char*>(m_pooled.begin(), m_pooled.end()).size(), m_pooled.size());
    EXPECT_EQ(engine::scratchBufferHighWater(), engine::kScratchBufferCount);

    engine::releaseScratchBuffer(m_pooled[7]);
    EXPECT_EQ(engine::acquireScratchBuffer(), m_pooled[7]);

    engine::releaseScratchBuffer(m_pooled[3]);
    engine::releaseScratchBuffer(m_pooled[12]);
    EXPECT_EQ(engine::acquireScratchBuffer(), m_pooled[12]);
    EXPECT_EQ(engine::acquireScratchBuffer(), m_pooled[3]);

    // Given back in reverse, the buffers are handed out again in the order first taken.
    for (int i = engine::kScratchBufferCount - 1; i >= 0; --i) {
        engine::releaseScratchBuffer(m_pooled[i]);
    }
    for (char* expected : m_pooled) {
        char* buffer = engine::acquireScratchBuffer();
        EXPECT_EQ(buffer, expected);
        EXPECT_EQ(buffer[0], '\0');
    }
}

TEST_F(ScratchPoolTest, ForeignAndRepeatedReleasesAreIgnored) {
    char foreign[engine::kScratchBufferSize] = "x";
    engine::releaseScratchBuffer(foreign);
    engine::releaseScratchBuffer(nullptr);
    engine::releaseScratchBuffer(m_pooled[0] + 1);

    // A buffer released twice must not be handed to two holders.
    engine::releaseScratchBuffer(m_pooled[5]);
    engine::releaseScratchBuffer(m_pooled[5]);
    EXPECT_EQ(engine::acquireScratchBuffer(), m_pooled[5]);
    char* next = engine::acquireScratchBuffer();
    EXPECT_EQ(std::count(m_pooled.begin(), m_pooled.end(), next), 0);
    engine::releaseScratchBuffer(next);
    EXPECT_STREQ(foreign, "x");
}

TEST_F(ScratchPoolTest, ExhaustedPoolFallsBackToHeapBuffers) {
    std::vector<char*> extra;
    for (int i = 0; i < 3; ++i) {
        char* buffer = engine::acquireScratchBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer[0], '\0');
        EXPECT_EQ(std::count(m_pooled.begin(), m_pooled.end(), buffer), 0);
        // The whole size must be usable; the address sanitizer catches a short buffer.
        std::memset(buffer, 'h', engine::kScratchBufferSize);
        extra.push_back(buffer);
    }
    EXPECT_EQ(std::set<char*>(extra.begin(), extra.end()).size(), extra.size());
    EXPECT_EQ(engine::scratchBufferHighWater(), engine::kScratchBufferCount);

    // Heap buffers never join the pool: a pooled buffer released afterwards is the next one out.
    for (char* buffer : extra) {
        engine::releaseScratchBuffer(buffer);
    }
    engine::releaseScratchBuffer(m_pooled[9]);
    EXPECT_EQ(engine::acquireScratchBuffer(), m_pooled[9]);
}

TEST(ScratchPool, ThreadsNeverShareABuffer) {
    // More holders at once than the pool has buffers, so pooled and heap buffers are both in play.
    constexpr int kThreads = 8;
    constexpr int kHeld = 3;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 500; ++round) {
                std::array<char*, kHeld> held{};
                for (int h = 0; h < kHeld; ++h) {
                    held[h] = engine::acquireScratchBuffer();
                    std::memset(held[h], 'A' + t * kHeld + h, 64);
                }
                std::this_thread::yield();
                for (int h = 0; h < kHeld; ++h) {
                    if (held[h][0] != 'A' + t * kHeld + h || held[h][63] != held[h][0]) {
                        ++failures[t];
                    }
                    engine::releaseScratchBuffer(held[h]);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(FormatString, FormatsAndCutsLongOutput) {
    EXPECT_EQ(engine::formatString("%s=%d, %.2f", "hp", -12, 0.5), "hp=-12, 0.50");

    const std::string longText(3000, 'q');
    const std::string cut = engine::formatString("<%s>", longText.c_str());
    EXPECT_EQ(cut.size(), engine::kMaxFormattedLength);
    EXPECT_EQ(cut, "<" + longText.substr(0, engine::kMaxFormattedLength - 1));

    // The output may be one of the arguments.
    std::string text = "abc";
    engine::formatTo(text, "[%s|%s]", text.c_str(), text.c_str());
    EXPECT_EQ(text, "[abc|abc]");
}

TEST(CaseMapping, MapsCp1252LetterPairs) {
    struct Pair {
        unsigned char lower, upper;
    };
    const Pair pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6}, {0xF8, 0xD8},
        {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(testing::Message() << "lower 0x" << std::hex << int(pair.lower));
        EXPECT_EQ(static_cast<unsigned char>(engine::toUpperChar(static_cast<char>(pair.lower))), pair.upper);
        EXPECT_EQ(static_cast<unsigned char>(engine::toLowerChar(static_cast<char>(pair.upper))), pair.lower);
    }

    // Letters without a partner, and neighbours of the letter ranges, map to themselves both ways.
    const unsigned char unchanged[] = {0xDF, 0xB5, 0xF7, 0xD7, 0x80, 0x8B, 0x9B, 0xAA, 0xBF,
                                       '@',  '[',  '`',  '{',  '0',  ' ',  0x00, 0x7F};
    for (unsigned char c : unchanged) {
        SCOPED_TRACE(testing::Message() << "char 0x" << std::hex << int(c));
        EXPECT_EQ(engine::toUpperChar(static_cast<char>(c)), static_cast<char>(c));
        EXPECT_EQ(engine::toLowerChar(static_cast<char>(c)), static_cast<char>(c));
    }

    // Every character that changes case maps back to itself.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        if (engine::toUpperChar(ch) != ch) {
            EXPECT_EQ(engine::toLowerChar(engine::toUpperChar(ch)), ch) << c;
        }
        if (engine::toLowerChar(ch) != ch) {
            EXPECT_EQ(engine::toUpperChar(engine::toLowerChar(ch)), ch) << c;
        }
    }
}

TEST(CaseMapping, ConvertsWholeStrings) {
    std::string text = "M\xFCller Stra\xDF \x9Cuvre 42";
    engine::toUpper(text);
    EXPECT_EQ(text, "M\xDCLLER STRA\xDF \x8CUVRE 42");
    EXPECT_EQ(engine::toLowerCopy(text), "m\xFCller stra\xDF \x9Cuvre 42");
    EXPECT_EQ(text, "M\xDCLLER STRA\xDF \x8CUVRE 42");

    // Long text and embedded zeros are converted whole, not cut at a buffer's size.
    std::string longText(3000, 'A');
    longText[10] = '\0';
    engine::toLower(longText);
    std::string expected(3000, 'a');
    expected[10] = '\0';
    EXPECT_EQ(longText, expected);
}

TEST(Trim, RemovesCLocaleWhiteSpaceAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"", ""},
        {"   ", ""},
        {"\t\n\v\f\r x \r\n", "x"},
        {"x", "x"},
        // A no-break space is not white space in the C locale, and bytes above 0x7F are safe.
        {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(engine::trim(text), expected) << '"' << text << '"';
    }
}

TEST(Affixes, MatchCaseSensitively) {
    EXPECT_TRUE(engine::startsWith("abc", "ab"));
    EXPECT_TRUE(engine::startsWith("abc", ""));
    EXPECT_FALSE(engine::startsWith("ab", "abc"));
    EXPECT_FALSE(engine::startsWith("Abc", "a"));

    EXPECT_TRUE(engine::endsWith("abc", "bc"));
    EXPECT_TRUE(engine::endsWith("abc", ""));
    EXPECT_FALSE(engine::endsWith("ab", "xab"));
    EXPECT_FALSE(engine::endsWith("abC", "bc"));

    EXPECT_EQ(engine::compareAt("hello world", 6, 5, "world"), 0);
    EXPECT_LT(engine::compareAt("hello world", 6, 5, "worlds"), 0);
    EXPECT_GT(engine::compareAt("hello world", 0, 5, "hell"), 0);
    EXPECT_EQ(engine::compareAt("hello", 3, 100, "lo"), 0);
    EXPECT_EQ(engine::compareAt("hello", 5, 1, ""), 0);
    // A position past the end is a mismatch, not an exception.
    EXPECT_EQ(engine::compareAt("hello", 9, 2, ""), 0);
    EXPECT_LT(engine::compareAt("hello", 9, 2, "lo"), 0);
}

TEST(FormatNumber, GroupsDigitsAndRejectsOtherText) {
    const std::pair<std::string, std::string> cases[] = {
        {"0", "0"},
        {"7", "7"},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"-1234567", "-1,234,567"},
        {"-12", "-12"},
        {"007", "7"},
        {"123456789012345678901234567890", "123,456,789,012,345,678,901,234,567,890"},
        // Fractions are rounded away, half away from zero, with the carry running into new groups.
        {"1234.4999", "1,234"},
        {"1234.5", "1,235"},
        {"999999.5", "1,000,000"},
        {"-999.5", "-1,000"},
        {"-0", "0"},
        {"-0.4", "0"},
        {"-0.5", "-1"},
        // Not a number: empty text.
        {"", ""},
        {"-", ""},
        {"abc", ""},
        {"12a", ""},
        {"1,234", ""},
        {" 12", ""},
        {"12 ", ""},
        {"+12", ""},
        {"--1", ""},
        {"1.", ""},
        {".5", ""},
        {"1.2.3", ""},
        {"1.5e3", ""},
    };
    for (const auto& [digits, expected] : cases) {
        std::string out = "stale";
        engine::formatNumber(out, digits);
        EXPECT_EQ(out, expected) << '"' << digits << '"';
    }

    std::string same = "-9876543";
    engine::formatNumber(same, same);
    EXPECT_EQ(same, "-9,876,543");
}

TEST(FormatNumber, GroupsAsTheDesktopsLocaleDoesAndAsEnglishWhereItHasNoFormOfItsOwn) {
    const engine::LocaleFormat english{",", 3, ":", true};
    const engine::LocaleFormat german{".", 3, ":", true};
    const engine::LocaleFormat french{"\xA0", 3, ":", true}; // its narrow no-break space as the fonts draw it
    const engine::LocaleFormat swiss{"\x92", 3, ":", true};
    const engine::LocaleFormat byFours{",", 4, ":", true};
    // Portuguese names no separator; Greek a separator but no group size.
    const engine::LocaleFormat noSeparator{"", 3, ":", true};
    const engine::LocaleFormat noGrouping{".", 0, ":", true};
    const engine::LocaleFormat cLocale{};
    // A separator the fonts cannot draw reads as none, and the locale's form is not taken.
    const engine::LocaleFormat undrawable{"", 3, ":", false};
    const struct {
        const engine::LocaleFormat& format;
        const char* digits;
        const char* expected;
    } cases[] = {
        {english, "1234567", "1,234,567"},
        {german, "1234567", "1.234.567"},
        {german, "-1234567", "-1.234.567"},
        {german, "999", "999"},
        {german, "999999.5", "1.000.000"},
        {german, "-0.4", "0"},
        {german, "1,5", ""},
        {french, "1234567",
         "1\xA0"
         "234\xA0"
         "567"},
        {swiss, "12345",
         "12\x92"
         "345"},
        {byFours, "123456789", "1,2345,6789"},
        {noSeparator, "1234567", "1234567"},
        {noGrouping, "-1234567", "-1234567"},
        {noGrouping, "999999.5", "1000000"},
        // The C and POSIX locales have no number form of their own: the game's English form stands.
        {cLocale, "1234567", "1,234,567"},
        {cLocale, "-1234", "-1,234"},
        {undrawable, "1234567", "1,234,567"},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        engine::formatNumber(out, c.digits, c.format);
        EXPECT_EQ(out, c.expected) << '"' << c.digits << "\" with \"" << c.format.thousandsSeparator << '"';
    }
}

TEST(FormatTime, ShowsTheLargestUnitWithoutLeadingZero) {
    struct Case {
        int seconds;
        bool forceMinutes;
        const char* expected;
    };
    const Case cases[] = {
        {0, false, "0"},
        {5, false, "5"},
        {5, true, "0:05"},
        {59, false, "59"},
        {60, false, "1:00"},
        {125, false, "2:05"},
        {3599, false, "59:59"},
        {3600, false, "1:00:00"},
        {3725, false, "1:02:05"},
        {3725, true, "1:02:05"},
        {36000, false, "10:00:00"},
        {86399, false, "23:59:59"},
        // A day or more, and negative durations, have no form.
        {86400, false, ""},
        {INT_MAX, true, ""},
        {-1, false, ""},
        {-3725, true, ""},
        {INT_MIN, false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        engine::formatTime(c.seconds, out, c.forceMinutes);
        EXPECT_EQ(out, c.expected) << c.seconds << (c.forceMinutes ? " forced" : "");
    }
}

TEST(FormatTime, SeparatesUnitsAsTheDesktopsLocaleDoes) {
    const struct {
        const char* separator;
        int seconds;
        bool forceMinutes;
        const char* expected;
    } cases[] = {
        {".", 3725, false, "1.02.05"}, // Finnish
        {".", 125, false, "2.05"},
        {".", 5, true, "0.05"},
        {".", 5, false, "5"},
        {".", 86400, false, ""},
        {".", -1, true, ""},
        {"", 3725, false, "1:02:05"}, // the locale names none
        {" h ", 3725, false, "1 h 02 h 05"},
        {"abcdef", 125, false, "2abcd05"}, // four characters at most
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        engine::formatTime(c.seconds, out, c.forceMinutes, engine::LocaleFormat{",", 3, c.separator});
        EXPECT_EQ(out, c.expected) << c.seconds << " with \"" << c.separator << '"';
    }
}

TEST(SplitList, InsertsDistinctLowerCasedUntrimmedItems) {
    std::set<std::string> items;
    EXPECT_EQ(engine::splitList("B,a,,b, a", items), 3);
    EXPECT_EQ(items, (std::set<std::string>{" a", "a", "b"}));

    // Only new items count; empty items anywhere are dropped; case mapping is ASCII only.
    EXPECT_EQ(engine::splitList(",A,Cc,\xC0,", items), 2);
    EXPECT_EQ(items, (std::set<std::string>{" a", "a", "b", "cc", "\xC0"}));

    EXPECT_EQ(engine::splitList("", items), 0);
    EXPECT_EQ(engine::splitList(",,,", items), 0);
    EXPECT_EQ(items.size(), 5u);
}

TEST(ParseFloatList, ConvertsItemsLikeAtofWithoutNonFiniteValues) {
    std::set<float> values;
    EXPECT_EQ(engine::parseFloatList(values, "1.5,2,1.50"), 2);
    EXPECT_EQ(values, (std::set<float>{1.5f, 2.0f}));

    // Leading blanks and a sign are read, a number prefix counts, and an existing value adds nothing.
    EXPECT_EQ(engine::parseFloatList(values, " -0.25,+3,4x,2"), 3);
    EXPECT_EQ(values, (std::set<float>{-0.25f, 1.5f, 2.0f, 3.0f, 4.0f}));

    // Text that is no number reads as 0, including NaN, infinities and out-of-range values.
    std::set<float> odd;
    EXPECT_EQ(engine::parseFloatList(odd, "abc,nan,inf,-Infinity,1e999,-1e39,+-1,"), 1);
    EXPECT_EQ(odd, (std::set<float>{0.0f}));

    std::set<float> none;
    EXPECT_EQ(engine::parseFloatList(none, ""), 0);
    EXPECT_TRUE(none.empty());
}

} // namespace
