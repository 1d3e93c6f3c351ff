// The desktop locale's number and time format and its order of names, read without touching the process's locale.
#include "plat/Locale.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::ScopedEnv;

// Compiles the locale source name (from the Debian package "locales") for UTF-8 into folder, where LOCPATH finds it.
// Empty when built, else why not.
std::string buildLocale(const testsupport::TempFolder& folder, const std::string& name) {
    struct stat info {};
    if (stat(("/usr/share/i18n/locales/" + name).c_str(), &info) != 0) {
        return "the locale source " + name + " is not installed (scripts/setup-deps installs \"locales\")";
    }
    const std::string target = folder / (name + ".UTF-8");
    // -c: a source's warnings (common in the shipped sources) still write the locale.
    const std::string command = "localedef -c -i " + name + " -f UTF-8 " + target + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1 || stat((target + "/LC_COLLATE").c_str(), &info) != 0) {
        return "localedef could not build " + name + ".UTF-8";
    }
    return {};
}

struct Environment {
    const char* all;
    const char* numeric;
    const char* time;
    const char* lang;
};

plat::LocaleFacts readUnder(const Environment& environment) {
    const auto value = [](const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    };
    const ScopedEnv all("LC_ALL", value(environment.all));
    const ScopedEnv numeric("LC_NUMERIC", value(environment.numeric));
    const ScopedEnv time("LC_TIME", value(environment.time));
    const ScopedEnv lang("LANG", value(environment.lang));
    return plat::readLocaleFacts();
}

void expectFacts(const plat::LocaleFacts& facts, const char* thousands, int grouping, const char* time,
                 bool ownNumberForm) {
    EXPECT_EQ(facts.thousandsSeparator, thousands);
    EXPECT_EQ(facts.grouping, grouping);
    EXPECT_EQ(facts.timeSeparator, time);
    EXPECT_EQ(facts.ownNumberForm, ownNumberForm);
}

TEST(LocaleTest, SeparatorsBecomeCp1252TheFontsDraw) {
    const struct {
        std::u32string text;
        const char* cp1252;
    } cases[] = {
        {U".", "."},         {U",", ","},
        {U"'", "'"},         {U"\u2019", "\x92"}, // right single quotation mark (Swiss German)
        {U"\u202F", "\xA0"},                      // narrow no-break space (French, Finnish): no such byte, nor glyph
        {U"\u00A0", "\xA0"},                      // no-break space
        {U"\u2009", "\xA0"},                      // thin space
        {U"\u066C", ""},                          // Arabic thousands separator: none of CP1252
        {U"h\u066C", ""},                         // half a separator is none
        {U"\u0085", ""},                          // a control character
        {U"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::drawableCp1252(c.text), c.cp1252) << static_cast<unsigned>(c.text.empty() ? 0 : c.text[0]);
    }
}

TEST(LocaleTest, TimeSeparatorIsTheTextBetweenHoursAndMinutes) {
    const struct {
        const char* format;
        const char* amPm;
        const char* separator;
    } cases[] = {
        {"%H:%M:%S", "", ":"},
        {"%T", "", ":"},
        {"%R", "", ":"},
        {"%r", "%I:%M:%S %p", ":"}, // en_US: the 12-hour format stands for the time
        {"%H.%M.%S", "", "."},      // Finnish
        {"%k.%M", "", "."},
        {"%-H h %M", "", " h "},
        {"%OH:%OM", "", ":"},
        {"%p %I\xE6\x99\x82%M", "", "\xE6\x99\x82"}, // the locale's own bytes; conversion comes after
        {"%%H.%H,%M", "", ","},
        {"%H%M", "", ""},
        {"%H:%S", "", ""}, // no minutes after the hours
        {"%M:%S", "", ""},
        {"%r", "", ""},
        {"", "", ""},
        {"%H:", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::timeSeparatorOf(c.format, c.amPm), c.separator) << c.format;
    }
}

TEST(LocaleTest, LocalesWithoutAFormatOfTheirOwnSayNothing) {
    // The C locale, by any of its names, has no number form of its own; an uninstalled locale has none at all.
    expectFacts(readUnder({"C", nullptr, nullptr, nullptr}), "", 0, ":", false);
    expectFacts(readUnder({nullptr, nullptr, nullptr, "POSIX"}), "", 0, ":", false);
    expectFacts(readUnder({nullptr, nullptr, nullptr, "C.UTF-8"}), "", 0, ":", false);
    expectFacts(readUnder({nullptr, nullptr, nullptr, nullptr}), "", 0, ":", false);
    expectFacts(readUnder({"xx_NOWHERE.UTF-8", nullptr, nullptr, nullptr}), "", 0, "", false);
}

TEST(LocaleTest, ReadsTheEnvironmentsLocaleAndLeavesTheProcessInC) {
    const testsupport::TempFolder folder;
    for (const char* name : {"de_DE", "fi_FI", "pt_PT", "el_GR"}) {
        const std::string why = buildLocale(folder, name);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    const ScopedEnv path("LOCPATH", folder.path());

    expectFacts(readUnder({"de_DE.UTF-8", nullptr, nullptr, nullptr}), ".", 3, ":", true);
    expectFacts(readUnder({nullptr, nullptr, nullptr, "fi_FI.UTF-8"}), "\xA0", 3, ".", true);
    // Portuguese writes no separator, Greek groups no digits: both are forms of their own.
    expectFacts(readUnder({"pt_PT.UTF-8", nullptr, nullptr, nullptr}), "", 0, ":", true);
    expectFacts(readUnder({"el_GR.UTF-8", nullptr, nullptr, nullptr}), ".", 0, ":", true);
    // Each category from its own variable before LANG; LC_ALL before all of them.
    expectFacts(readUnder({nullptr, "de_DE.UTF-8", "fi_FI.UTF-8", "C"}), ".", 3, ".", true);
    expectFacts(readUnder({nullptr, "fi_FI.UTF-8", nullptr, "de_DE.UTF-8"}), "\xA0", 3, ":", true);
    expectFacts(readUnder({"C", "de_DE.UTF-8", "fi_FI.UTF-8", "de_DE.UTF-8"}), "", 0, ":", false);

    // Numbers in data files are still read the C locale's way.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_DOUBLE_EQ(std::strtod("1.5", nullptr), 1.5);
}

std::vector<std::string> sorted(std::vector<std::string> names, const plat::NameCollation& collation) {
    std::stable_sort(names.begin(), names.end(),
                     [&collation](const std::string& a, const std::string& b) { return collation.compare(a, b) < 0; });
    return names;
}

TEST(LocaleTest, NamesWithoutAnOrderOfTheLocaleGoWithTheirBaseLetters) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        const plat::NameCollation collation(name);
        EXPECT_FALSE(collation.hasOwnOrder()) << name;
        const std::vector<std::string> expected = {"adam",
                                                   "\xC5sa",
                                                   "\xC9mile",
                                                   "Eve",
                                                   "\x9Aimon",
                                                   "Stra\xDF"
                                                   "e",
                                                   "Strasz",
                                                   "Sven",
                                                   "zoe"};
        EXPECT_EQ(sorted({"zoe", "Eve", "Sven", "\x9Aimon", "\xC9mile", "Strasz", "adam", "\xC5sa",
                          "Stra\xDF"
                          "e"},
                         collation),
                  expected)
            << name;
        // Case is ignored; an accent alone leaves the order undecided.
        EXPECT_EQ(collation.compare("EVE", "eve"), 0);
        EXPECT_EQ(collation.compare("\xC9mile", "Emile"), 0);
    }
}

TEST(LocaleTest, NamesFollowTheOrderOfTheLocale) {
    const testsupport::TempFolder folder;
    for (const char* name : {"sv_SE"}) {
        const std::string why = buildLocale(folder, name);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    const ScopedEnv path("LOCPATH", folder.path());
    const ScopedEnv all("LC_ALL", std::nullopt);
    const ScopedEnv collate("LC_COLLATE", "sv_SE.UTF-8");
    // The desktop's, as the environment names it.
    const plat::NameCollation collation;
    ASSERT_TRUE(collation.hasOwnOrder());
    // Swedish puts "Å" after "Z", and accented "É" among the E's; case plays no part.
    const std::vector<std::string> expected = {"adam", "\xC9mile", "Eve", "zoe", "\xC5sa"};
    EXPECT_EQ(sorted({"zoe", "\xC5sa", "Eve", "adam", "\xC9mile"}, collation), expected);
    EXPECT_EQ(collation.compare("EVE", "eve"), 0);
    EXPECT_LT(collation.compare("eve", "Zoe"), 0);
}

} // namespace
