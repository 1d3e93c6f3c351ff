// Tests of the engine's log: the file's name and header, line endings, the length cut, the switch, warnings
// and errors on standard error, a log that must never be written through a link, and the line of a message
// that cannot be formatted.
#include "dxdriver/LogFile.h"
#include "plat/FileSystem.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/support/ChildProcess.h"

#include <cstdarg>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class EngineLogTest : public dxdrivertest::EngineImplFixture {};

using testsupport::modeOf;

const std::string kHeader = "Log file created at\nTuesday, December 17, 2024\n10:05:30 AM\n\n";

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

TEST(LogFile, TextFromBeforeThePathFollowsTheHeaderUpToItsLimit) {
    struct Case {
        std::size_t early;
        std::size_t kept;
    };
    const std::size_t limit = dxdriver::LogFile::kPendingLimit;
    const Case cases[] = {{0, 0}, {5, 5}, {limit, limit}, {limit + 100, limit}};
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        dxdriver::LogFile log;
        log.setUtcSource(dxdrivertest::sampleTime);
        // In two writes, so that the limit holds across them.
        const std::string early(c.early, 'e');
        log.write(early.data(), early.size() / 2);
        log.write(early.data() + early.size() / 2, early.size() - early.size() / 2);
        EXPECT_FALSE(log.isOpen());
        log.setPath(folder.path() + "/", "/opt/games/quillamoor");
        log.write("late\n", 5);
        EXPECT_EQ(dxdrivertest::readFile(folder / "quillamoor.log"), kHeader + std::string(c.kept, 'e') + "late\n")
            << c.early;
    }
}

TEST(LogFile, ANewPathTakesOverFromTheOpenFile) {
    testsupport::TempFolder folder;
    dxdriver::LogFile log;
    log.setUtcSource(dxdrivertest::sampleTime);
    log.setPath(folder / "first/", "quillamoor");
    ASSERT_TRUE(plat::fs::createFolders(folder / "first"));
    ASSERT_TRUE(plat::fs::createFolders(folder / "second"));
    log.write("one\n", 4);
    log.setPath(folder / "second/", "quillamoor");
    log.write("two\n", 4);
    // The same path again keeps the file it has.
    log.setPath(folder / "second/", "quillamoor");
    log.write("three\n", 6);
    EXPECT_EQ(dxdrivertest::readFile(folder / "first/quillamoor.log"), kHeader + "one\n");
    EXPECT_EQ(dxdrivertest::readFile(folder / "second/quillamoor.log"), kHeader + "two\nthree\n");
}

// A log that cannot be made says so once on standard error, naming its folder and the reason; the
// program runs on without it.
TEST(LogFile, ALogThatCannotBeMadeIsSaidOnceOnStandardError) {
    testsupport::TempFolder folder;
    folder.write("file", "not a folder");
    testsupport::ChildProcess child([&](int) {
        dxdriver::LogFile log;
        log.setPath(folder / "file/", "game");
        log.write("one\n", 4);
        log.write("two\n", 4);
        return log.isOpen() ? 1 : 0;
    });
    const testsupport::ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "No log file in " + folder.path() + "/file/: Not a directory\n");
}

TEST(EngineLog, LinesFromBeforeTheLogHasAFolderReachIt) {
    testsupport::TempFolder folder;
    dxdriver::EngineImpl engine;
    engine.setUtcSource(dxdrivertest::sampleTime);
    engine.logPrintf("No data folder, using the current folder: %s\n", "none here");
    engine.setLogPath(folder.path() + "/", "/opt/games/quillamoor");
    engine.logPrintf("started\n");
    EXPECT_EQ(dxdrivertest::readFile(folder / "quillamoor.log"),
              kHeader + "No data folder, using the current folder: none here\nstarted\n");
}

// Lines end as this platform's text files do: a line feed alone, never the carriage return before it.
TEST_F(EngineLogTest, LogLinesEndWithALineFeedAloneAfterTheHeader) {
    engine.logPrintf("first\nsecond %d\n\n", 2);
    engine.debugPrintf("%s", "third\n");
    EXPECT_EQ(logText(), kHeader + "first\nsecond 2\n\nthird\n");
    EXPECT_EQ(modeOf(engine.getLogPath()), 0600);
}

TEST_F(EngineLogTest, LongLinesAreCut) {
    const std::string line(3000, 'x');
    engine.logPrintf("%s", line.c_str());
    EXPECT_EQ(logText(), kHeader + std::string(2047, 'x'));

    const std::string feeds(3000, '\n');
    engine.logPrintf("%s", feeds.c_str());
    EXPECT_EQ(logText(), kHeader + std::string(2047, 'x') + std::string(2047, '\n'));
}

std::string formatWith(dxdriver::EngineImpl& engine, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine.formatMessage(format, &args);
    va_end(args);
    return text;
}

TEST_F(EngineLogTest, AMessageThatCannotBeFormattedComesBackAsItIsWithALogLine) {
    EXPECT_EQ(formatWith(engine, "%2 has %1!d! stars", 3, "Ivy"), "Ivy has 3 stars");
    EXPECT_EQ(formatWith(engine, "%2 is there without %%1", "Ivy", "Tam"), "%2 is there without %%1");
    EXPECT_EQ(logText(), kHeader + "Failed to format message: the format uses %2 but not %1, so the arguments "
                                   "after it cannot be found\n");
    // No string resources: nothing to fill.
    EXPECT_EQ(engine.formatResourceString(7, "Ivy"), "");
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
    EXPECT_EQ(logText(), kHeader + "shown\n");

    for (const char* line : {"", "-s", "/TORNQUIL"}) {
        engine.parseCommandLine(line);
        EXPECT_EQ(engine.isLogging(), std::string(line) == "/TORNQUIL") << line;
    }

    dxdriver::EngineImpl unplaced;
    unplaced.logPrintf("nowhere\n");
    EXPECT_TRUE(unplaced.getLogPath().empty());
}

// Warnings and errors reach standard error whether or not the log is kept; other lines never do, nor a line
// whose whole text comes from an argument (a fatal report's, which its box tells).
TEST_F(EngineLogTest, WarningsAndErrorsReachStandardErrorWithOrWithoutTheLog) {
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "logging" : "not logging");
        engine.setLogging(logging);
        testing::internal::CaptureStderr();
        engine.debugPrintf("WARNING: %s\n", "a data warning");
        engine.logPrintf("Error: Cannot find splat definition. \"%s\"\n", "gone");
        engine.tracePrintf("\nwarning in lower case\n");
        engine.logPrintf("loaded %d files\n", 3);
        engine.logPrintf("%s", "ERROR told elsewhere\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "WARNING: a data warning\nError: Cannot find splat definition. \"gone\"\n\nwarning in lower case\n");
    }
    // The log has every line once, from the turn it was kept.
    EXPECT_EQ(logText(),
              kHeader + "WARNING: a data warning\nError: Cannot find splat definition. \"gone\"\n\nwarning in lower "
                        "case\nloaded 3 files\nERROR told elsewhere\n");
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
    ASSERT_EQ(text.size(), 4u * 50u * std::string("thread 0 line 00\n").size());
    for (size_t at = 0; at < text.size(); at += 17) {
        EXPECT_EQ(text.compare(at, 7, "thread "), 0) << at;
        EXPECT_EQ(text.compare(at + 16, 1, "\n"), 0) << at;
    }
}

} // namespace
