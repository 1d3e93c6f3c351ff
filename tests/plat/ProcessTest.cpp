// Tests of the process's own path, its command line as the engine's parser sees it, and its version texts.
#include "plat/Process.h"

#include "engine/CmdLineParser.h"
#include "plat/VersionInfo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(Process, JoinsArgumentsIntoACommandLineTheParserReadsBack) {
    using Options = std::map<std::string, std::string>;
    struct Case {
        std::vector<const char*> args; // without the program
        const char* line;
        Options options;
    };
    const Case cases[] = {
        {{}, "", {}},
        {{"-log"}, "-log", {{"log", ""}}},
        {{"-log", "/c:1234"}, "-log /c:1234", {{"log", ""}, {"c", "1234"}}},
        // Only the value is quoted, where the parser takes a quote.
        {{"-name:two words", "-x"}, "-name:\"two words\" -x", {{"name", "two words"}, {"x", ""}}},
        {{"-tab:a\tb"}, "-tab:\"a\tb\"", {{"tab", "a\tb"}}},
        // Quotes cannot be escaped: dropped, they cannot end a value early or swallow the next argument.
        {{"-q:a\" -log"}, "-q:\"a -log\"", {{"q", "a -log"}}},
        {{"-q:\"open", "-log"}, "-q:\"open\" -log", {{"q", "open"}, {"log", ""}}},
        // Words that are no options are quoted whole and stay words.
        {{"my file", "-log"}, "\"my file\" -log", {{"log", ""}}},
        {{"", "-log"}, "\"\" -log", {{"log", ""}}},
        {{"-two words"}, "\"-two words\"", {{"two", ""}}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"/usr/games/quillamoor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string line = plat::joinCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line, c.line);
        engine::CmdLineParser parser;
        parser.parse(line.c_str());
        EXPECT_EQ(parser.options(), c.options) << line;
    }
}

TEST(Process, KnowsItsExecutable) {
    const std::string path = plat::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("plat_tests"), std::string::npos) << path;
    EXPECT_EQ(plat::executableFolder(), path.substr(0, path.rfind('/') + 1));
}

TEST(Process, VersionTextsComeFromTheBuild) {
    EXPECT_STREQ(plat::VersionInfo::productName(), "Quillamoor");
    // Three dotted numbers, as the project's version is written.
    const std::string version = plat::VersionInfo::productVersion();
    int numbers = 0;
    for (size_t start = 0; start <= version.size(); ++numbers) {
        const size_t end = std::min(version.find('.', start), version.size());
        EXPECT_GT(end, start) << version;
        EXPECT_EQ(version.find_first_not_of("0123456789", start), end < version.size() ? end : std::string::npos)
            << version;
        start = end + 1;
    }
    EXPECT_EQ(numbers, 3) << version;
    EXPECT_EQ(std::string(plat::VersionInfo::specialBuild()).find('@'), std::string::npos);
}

} // namespace
