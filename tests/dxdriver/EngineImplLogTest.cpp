// Tests of the engine's log: the file's name and header, line endings, the length cut, the switch, and a log
// that must never be written through a link.
#include "dxdriver/LogFile.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class EngineLogTest : public dxdrivertest::EngineImplFixture {};

using testsupport::modeOf;

const std::string kHeader = "Log file created at\r\nTuesday, December 17, 2024\r\n10:05:30 AM\r\n\r\n";

TEST(LogFile, IsNamedAfterTheExecutableInTheFolder) {
    struct Case {
        const char* executable;
        const char* path;
    };
    const Case cases[] = {
        {"/usr/games/play.exe", "/data/play.log"},
        {"/opt/quillamoor/bin/quillamoor", "/data/quillamoor.log"},
        {"/opt/v1.2/game", "/data/game.log"},
        {"/opt/game.tar.gz", "/data/game.tar.log"},
        {"", ""},
    };
    for (const Case& c : cases) {
        dxdriver::LogFile log;
        log.setPath("/data/", c.executable);
        EXPECT_EQ(log.getPath(), c.path) << c.executable;
    }
}

TEST_F(EngineLogTest, LogLinesGetCarriageReturnsAfterTheHeader) {
    engine.logPrintf("first\nsecond %d\n\n", 2);
    engine.debugPrintf("%s", "third\n");
    EXPECT_EQ(logText(), kHeader + "first\r\nsecond 2\r\n\r\nthird\r\n");
    EXPECT_EQ(modeOf(engine.getLogPath()), 0600);
}

TEST_F(EngineLogTest, LongLinesAreCutAndNewlinesCannotOverflow) {
    const std::string line(3000, 'x');
    engine.logPrintf("%s", line.c_str());
    EXPECT_EQ(logText(), kHeader + std::string(2047, 'x'));

    // Every character a line feed: each gains a carriage return.
    const std::string feeds(3000, '\n');
    engine.logPrintf("%s", feeds.c_str());
    std::string expected = kHeader + std::string(2047, 'x');
    for (int i = 0; i < 2047; ++i) {
        expected += "\r\n";
    }
    EXPECT_EQ(logText(), expected);
}

TEST_F(EngineLogTest, NothingIsWrittenWhileLoggingIsOffOrBeforeThePathIsSet) {
    logs.write("quillamoor.log", "previous run");
    engine.setLogging(false);
    engine.logPrintf("hidden\n");
    engine.tracePrintf("hidden\n");
    // The previous run's log stays until the first line of this one.
    EXPECT_EQ(logText(), "previous run");

    engine.parseCommandLine("-log");
    EXPECT_TRUE(engine.isLogging());
    engine.logPrintf("shown\n");
    EXPECT_EQ(logText(), kHeader + "shown\r\n");

    for (const char* line : {"", "-s", "/TORNQUIL"}) {
        engine.parseCommandLine(line);
        EXPECT_EQ(engine.isLogging(), std::string(line) == "/TORNQUIL") << line;
    }

    dxdriver::EngineImpl unplaced;
    unplaced.logPrintf("nowhere\n");
    EXPECT_TRUE(unplaced.getLogPath().empty());
}

TEST_F(EngineLogTest, ALinkAtTheLogsNameIsNotFollowed) {
    logs.write("elsewhere", "keep");
    ASSERT_EQ(symlink((logs / "elsewhere").c_str(), (logs / "quillamoor.log").c_str()), 0);
    engine.logPrintf("line\n");
    engine.logPrintf("line\n");
    EXPECT_EQ(dxdrivertest::readFile(logs / "elsewhere"), "keep");
}

TEST_F(EngineLogTest, LinesFromSeveralThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                engine.logPrintf("thread %d line %02d\n", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::string text = logText().substr(kHeader.size());
    ASSERT_EQ(text.size(), 4u * 50u * std::string("thread 0 line 00\r\n").size());
    for (size_t at = 0; at < text.size(); at += 18) {
        EXPECT_EQ(text.compare(at, 7, "thread "), 0) << at;
        EXPECT_EQ(text.compare(at + 16, 2, "\r\n"), 0) << at;
    }
}

} // namespace
