// User names: what may become a profile, which names are one profile, their order and the folder names.
#include "game/shell/UserName.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using username::NameCheck;

std::string times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST(UserNameTest, EnteredNamesAreCheckedAfterTrimming) {
    const std::string eAcute = "\xe9";
    const struct {
        std::string typed;
        NameCheck expected;
    } cases[] = {
        {"Alice", NameCheck::Ok},
        {"  Anne-Marie ", NameCheck::Ok},
        {"\xc9mile", NameCheck::Ok},
        {"a\\b", NameCheck::BadCharacter},
        {"/", NameCheck::BadCharacter},
        {"..", NameCheck::Ok}, // no separator, so no path step; the folder name escapes the dots
        {"a\x01"
         "b",
         NameCheck::BadCharacter},
        {"tab\tinside", NameCheck::BadCharacter},
        {"del\x7f", NameCheck::BadCharacter},
        {"c1\x81", NameCheck::BadCharacter},
        {"   ", NameCheck::Empty},
        {"", NameCheck::Empty},
        {times(eAcute, 12), NameCheck::Ok},
        {times(eAcute, 13), NameCheck::TooLong},
        {times(eAcute, 30), NameCheck::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(username::check(username::trim(c.typed)), c.expected);
    }
    // The edit box's own limit, never above 20.
    EXPECT_EQ(username::check(times("x", 20), 40), NameCheck::Ok);
    EXPECT_EQ(username::check(times("x", 21), 40), NameCheck::TooLong);
    EXPECT_EQ(username::check(times("x", 5), 4), NameCheck::TooLong);
}

TEST(UserNameTest, OneFoldMakesOneProfile) {
    EXPECT_TRUE(username::sameName("ALICE", "Alice"));
    EXPECT_TRUE(username::sameName("\xc9mile", "\xe9mile"));
    EXPECT_TRUE(username::sameName("\x8a"
                                   "a",
                                   "\x9a"
                                   "A"));
    EXPECT_FALSE(username::sameName("Alice", "Alicia"));
    EXPECT_FALSE(username::sameName("Emile", "\xc9mile"));
}

// The order is the desktop's (the machine's locale, whatever it is here), in which an accented E is an E.
TEST(UserNameTest, NamesAreOrderedAsTheLocaleOrdersThemCaseIgnored) {
    std::vector<std::string> names = {"Zoe", "\xe9mile", "Eve", "adam", "\xc9lise", "ERIC", "Emma", "bob"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return username::lessName(a, b); });
    const std::vector<std::string> expected = {"adam", "bob", "\xc9lise", "\xe9mile", "Emma", "ERIC", "Eve", "Zoe"};
    EXPECT_EQ(names, expected);

    // Names of one profile are equivalent; any two others are ordered, one way only.
    EXPECT_FALSE(username::lessName("\xc9MILE", "\xe9mile"));
    EXPECT_FALSE(username::lessName("\xe9mile", "\xc9MILE"));
    EXPECT_NE(username::lessName("Emile", "\xc9mile"), username::lessName("\xc9mile", "Emile"));
    EXPECT_NE(username::lessName("Anne-Marie", "Annemarie"), username::lessName("Annemarie", "Anne-Marie"));
}

TEST(UserNameTest, FolderNamesAreEscapedAndCapped) {
    const struct {
        std::string name;
        std::string folder;
    } cases[] = {
        {"Anne-Marie", "Anne#45#Marie"}, {"a b", "a b"}, {"a_b", "a#95#b"}, {"..", "#46##46#"},
        {"\xe9", "#4294967273#"},        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(username::safeFolderName(c.name), c.folder);
    }
    const std::string longName = times("\xe9", 30);
    const std::string folder = username::safeFolderName(longName);
    EXPECT_LE(folder.size(), username::kMaxFolderNameBytes);
    EXPECT_EQ(folder.find('/'), std::string::npos);
    // Cut between escapes, then the hash of the whole name.
    const size_t tilde = folder.rfind('~');
    ASSERT_NE(tilde, std::string::npos);
    EXPECT_EQ(folder[tilde - 1], '#');
    EXPECT_EQ(folder.substr(0, tilde).size() % 12, 0u);
    EXPECT_EQ(folder.size() - tilde, 9u);
    EXPECT_NE(username::safeFolderName(times("\xe9", 29) + "a"), folder);
    EXPECT_EQ(username::safeFolderName(longName), folder);
}

} // namespace
