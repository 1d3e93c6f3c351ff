// Tests of the command-line parser.
#include "engine/CmdLineParser.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using Options = std::map<std::string, std::string>;

TEST(CmdLineParser, ParsesOptionsFromCommandLines) {
    struct Case {
        const char* line;
        Options expected;
    };
    const Case cases[] = {
        {"", {}},
        {"quillamoor.exe stray words", {}},
        {"quillamoor.exe -log", {{"log", ""}}},
        {"-Log /c:1234", {{"log", ""}, {"c", "1234"}}},
        // A value follows a colon only; after a blank it is a stray word.
        {"-p 99", {{"p", ""}}},
        {"-a: b", {{"a", ""}}},
        {"-end:", {{"end", ""}}},
        {"-v:MixedCase  -w", {{"v", "MixedCase"}, {"w", ""}}},
        {"/c:5/d -e:x-y", {{"c", "5/d"}, {"e", "x-y"}}},
        {"-A:x -a:y", {{"a", "x"}}},
        // Quoted values keep blanks, dashes and colons; an unclosed quote takes the rest.
        {"-name:\"two words\" -x", {{"name", "two words"}, {"x", ""}}},
        {"-q:\"a -b:c\"-r", {{"q", "a -b:c"}, {"r", ""}}},
        {"-q:\"\" -r", {{"q", ""}, {"r", ""}}},
        {"-q:\"unclosed -b:c", {{"q", "unclosed -b:c"}}},
        // A dash inside a word starts an option; a lone dash or an empty name stores nothing.
        {"word-tail", {{"tail", ""}}},
        {"--x", {{"-x", ""}}},
        {"-log -", {{"log", ""}}},
        {"- -k", {{"k", ""}}},
        {"-:value -k", {{"k", ""}}},
        {"-:\"quoted value\" -k", {{"k", ""}}},
    };
    for (const Case& c : cases) {
        engine::CmdLineParser parser;
        parser.parse(c.line);
        EXPECT_EQ(parser.options(), c.expected) << '"' << c.line << '"';
        EXPECT_EQ(parser.text(), c.line);
    }
}

TEST(CmdLineParser, LooksUpOptionsWithoutRegardToCase) {
    engine::CmdLineParser parser;
    parser.parse("game -Log -c -d:5");

    ASSERT_NE(parser.findOption("LOG"), nullptr);
    EXPECT_EQ(*parser.findOption("LOG"), "");
    EXPECT_NE(parser.findOption("c"), nullptr);
    EXPECT_FALSE(parser.hasOptionValue("c"));
    EXPECT_STREQ(parser.getOptionValue("c"), "");
    EXPECT_TRUE(parser.hasOptionValue("D"));
    EXPECT_STREQ(parser.getOptionValue("D"), "5");

    EXPECT_EQ(parser.findOption("x"), nullptr);
    EXPECT_FALSE(parser.hasOptionValue("x"));
    EXPECT_EQ(parser.getOptionValue("x"), nullptr);
    EXPECT_EQ(parser.findOption(nullptr), nullptr);
    EXPECT_EQ(parser.getOptionValue(nullptr), nullptr);
}

TEST(CmdLineParser, EachParseReplacesTheOptionsButNullChangesNothing) {
    engine::CmdLineParser parser;
    parser.parse("-a:1 -b");
    parser.parse("-c");
    EXPECT_EQ(parser.options(), (Options{{"c", ""}}));

    parser.parse(nullptr);
    EXPECT_EQ(parser.text(), "-c");
    EXPECT_EQ(parser.options(), (Options{{"c", ""}}));
}

} // namespace
