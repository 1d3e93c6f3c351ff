// The run's start-up road: the switches on the command line, the single instance, an application without a
// title, and how the run ends.
#include "dxdriver/EngineImpl.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "plat/InstanceLock.h"
#include "plat/VersionInfo.h"
#include "tests/dxdriver/EngineRunFixture.h"
#include "tests/support/ImageWriters.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace dxdrivertest {
namespace {

using Steps = std::vector<std::string>;

struct SwitchCase {
    const char* name;
    const char* commandLine;
    Steps steps;
    bool windowMade;
    // Whether the run holds the single-instance lock once it has returned.
    bool lockHeld;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class StartSwitchTest : public RunFixture, public testing::WithParamInterface<SwitchCase> {};

TEST_P(StartSwitchTest, EachSwitchTakesItsRoad) {
    const SwitchCase& c = GetParam();
    quitAtFrame(2);
    EXPECT_EQ(run(c.commandLine), 0);
    EXPECT_EQ(app->steps, c.steps);
    EXPECT_EQ(windowsMade, c.windowMade ? 1 : 0);
    // The engine still lives and keeps whatever lock it took.
    const plat::InstanceResult second = plat::acquireInstance(plat::VersionInfo::productName());
    EXPECT_EQ(second.state, c.lockHeld ? plat::InstanceState::HeldElsewhere : plat::InstanceState::Acquired);
}

const Steps kBeforeWindow = {"describe", "createOptions", "registerMigrations"};

Steps with(Steps steps, std::initializer_list<const char*> more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, StartSwitchTest,
    testing::Values(SwitchCase{"Normal", "", with(kBeforeWindow, {"init", "shutdown"}), true, true},
                    SwitchCase{"UnknownSwitchesAreIgnored", "-fast /tmp/s", with(kBeforeWindow, {"init", "shutdown"}),
                               true, true}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The screen-saver switches start nothing on this platform, wherever the parser finds them: no application, no
// window, no lock, one line on standard output, status 0.
TEST_F(RunFixture, AScreenSaverSwitchSaysItStartsNothing) {
    const struct {
        const char* commandLine;
        const char* line;
    } cases[] = {
        {"-s", "the screen-saver switch \"s\" starts nothing on Linux."},
        {"/s", "the screen-saver switch \"s\" starts nothing on Linux."},
        {"-p:1234", "the screen-saver switch \"p\" starts nothing on Linux."},
        {"/l", "the screen-saver switch \"l\" starts nothing on Linux."},
        {"-c:5678", "the screen-saver switch \"c\" starts nothing on Linux."},
        {"my-c -log", "the screen-saver switch \"c\" starts nothing on Linux."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        app->steps.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(run(c.commandLine), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string(plat::VersionInfo::productName()) + ": " + c.line + "\n");
        EXPECT_TRUE(app->steps.empty());
        EXPECT_EQ(windowsMade, 0);
        const plat::InstanceResult second = plat::acquireInstance(plat::VersionInfo::productName());
        EXPECT_EQ(second.state, plat::InstanceState::Acquired);
    }
}

TEST_F(RunFixture, UnknownSwitchesAreNamedOnceOnStandardError) {
    quitAtFrame(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("-fast /tmp/s -FAST -log"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string product(plat::VersionInfo::productName());
    EXPECT_EQ(err, product + ": the argument \"fast\" is not known and is ignored.\n" + product +
                       ": the argument \"tmp/s\" is not known and is ignored.\n");
}

TEST_F(RunFixture, ASecondStartAsksTheFirstToComeForwardAndEndsWithZero) {
    plat::InstanceResult first = plat::acquireInstance(plat::VersionInfo::productName());
    ASSERT_EQ(first.state, plat::InstanceState::Acquired) << first.error;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(app->steps.empty());
    EXPECT_EQ(windowsMade, 0);
    EXPECT_TRUE(first.lock.takeNotify());
}

// "p" and "l" take the lock like a plain start, so a running game comes forward; "s" and "c" leave it alone.
TEST_F(RunFixture, ThePAndLSwitchesBringARunningGameForward) {
    plat::InstanceResult first = plat::acquireInstance(plat::VersionInfo::productName());
    ASSERT_EQ(first.state, plat::InstanceState::Acquired) << first.error;
    const struct {
        const char* commandLine;
        bool notifies;
    } cases[] = {{"-p:1234", true}, {"/l", true}, {"/s", false}, {"-c:5678", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run(c.commandLine), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(app->steps.empty());
        EXPECT_EQ(windowsMade, 0);
        EXPECT_EQ(first.lock.takeNotify(), c.notifies);
    }
}

TEST_F(RunFixture, AnApplicationWithoutATitleIsAnInvalidConfiguration) {
    app->onDescribe = [](engine::AppDescriptor& descriptor) { descriptor.title.clear(); };
    try {
        run();
        FAIL() << "the run went on";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid configuration.");
        testing::internal::CaptureStderr();
        dxdriver::logUnhandledException(e.what(), "");
        // The run never set its log's folder, so standard error is where the report is sure to be seen.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNHANDLED  EXCEPTION\nInvalid configuration.\n");
    }
    EXPECT_EQ(windowsMade, 0);
    // The report forces logging on, and an engine exception has the empty kind.
    EXPECT_NE(logText().find("------------------------\nUNHANDLED  EXCEPTION\n------------------------\n"
                             "Invalid configuration.\n------------------------\n"),
              std::string::npos)
        << logText();
}

// A fatal report ends the run even when its exception is caught on the way (a layout's reader catches it, a
// loading thread keeps it), from whichever thread it came: its box shows once, on the main thread, and its
// text leaves the run as the exception the process entry reports, without saying it again.
class FatalReportTest : public RunFixture {
protected:
    void expectTheRunToEnd(bool otherThread) {
        const std::string text = "PNG: unexpected end of file in a.png";
        onFrame = [&](const engine::UpdateContext& context) {
            if (context.frameNumber != 2) {
                return;
            }
            const auto report = [&] {
                try {
                    fatalErrorf("%s", text.c_str());
                } catch (const engine::Exception&) {
                }
            };
            if (otherThread) {
                std::thread(report).join();
            } else {
                report();
            }
        };
        std::string escaped;
        try {
            run();
            ADD_FAILURE() << "the run went on";
        } catch (const engine::Exception& e) {
            escaped = e.what();
        }
        EXPECT_EQ(escaped, text);
        EXPECT_LE(frames.size(), 4u) << "the run ends at the loop's next pass";
        // The window stays with the engine that the exception left.
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->messages().size(), 1u);
        EXPECT_EQ(window->messages()[0].caption, "FATAL ERROR!");
        EXPECT_EQ(window->messages()[0].text, text);
        testing::internal::CaptureStderr();
        dxdriver::logUnhandledException(escaped.c_str(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(app->steps.back(), "init") << "no shutdown after a fatal report";
    }
};

TEST_F(FatalReportTest, OnTheMainThread) {
    expectTheRunToEnd(false);
}

TEST_F(FatalReportTest, OnAnotherThread) {
    expectTheRunToEnd(true);
}

TEST_F(RunFixture, TheRunEndsWithTheQuitCodeAndShutsDownInOrder) {
    // Before the run a quit means nothing.
    engine.quit(7);
    bool visibleAtShutdown = false;
    onFrame = [this](const engine::UpdateContext& context) {
        if (context.frameNumber == 1) {
            window->queueEvent(plat::WindowEvent{plat::WindowEventType::Close});
        }
    };
    app->onShutdown = [this, &visibleAtShutdown] {
        // The application goes first; the display is still there for it.
        visibleAtShutdown = window->isVisible();
        EXPECT_NE(engine.getDisplay(), nullptr);
    };
    EXPECT_EQ(run("-log"), 0);
    EXPECT_TRUE(visibleAtShutdown);
    EXPECT_EQ(app->steps.back(), "shutdown");
    EXPECT_EQ(engine.getDisplay(), nullptr);
    EXPECT_EQ(engine.getApplication(), nullptr);
    EXPECT_EQ(engine.getWindow(), nullptr);
    EXPECT_EQ(sound.purges, 1);
    EXPECT_EQ(engine.getTicks(), 0) << "the clock stops with the shutdown";
}

// Without a data folder the run goes on without a log file: none is started in the current folder.
TEST_F(RunFixture, WithoutADataFolderTheRunKeepsNoLogFile) {
    home.write("file", "not a folder");
    testsupport::ScopedEnv unusable("XDG_DATA_HOME", home / "file/data");
    quitAtFrame(2);
    EXPECT_EQ(run("-log"), 0);
    EXPECT_EQ(app->steps.back(), "shutdown");
    EXPECT_EQ(engine.getLogPath(), logs / "quillamoor.log");
}

TEST_F(RunFixture, AQuitCodeTravelsToTheRunsResult) {
    onFrame = [this](const engine::UpdateContext& context) {
        if (context.frameNumber == 3) {
            engine.quit(3);
        }
    };
    EXPECT_EQ(run(), 3);
    // The pass that takes the quit may still tick one frame.
    EXPECT_LE(frames.size(), 5u);
}

TEST_F(RunFixture, AWindowThatCannotBeOpenedEndsTheRunWithAMessage) {
    windowFails = true;
    EXPECT_EQ(run("-log"), 1);
    EXPECT_EQ(windowTitle, "Engine test");
    EXPECT_NE(runLog().find("The game window cannot be opened: no display here"), std::string::npos) << runLog();
    EXPECT_EQ(engine.getApplication(), nullptr);
}

class WindowIconTest : public RunFixture {
protected:
    // The window's icon as the first frames see it.
    std::vector<std::uint32_t> iconOfRun() {
        std::vector<std::uint32_t> icon;
        onFrame = [this, &icon](const engine::UpdateContext& context) {
            icon = window->icon();
            if (context.frameNumber == 2) {
                engine.quit(0);
            }
        };
        EXPECT_EQ(run(), 0);
        return icon;
    }
};

// The content root's icon reaches the window with straight alpha, as the window system wants it.
TEST_F(WindowIconTest, TheContentIconIsTheWindowIcon) {
    testsupport::PngImage image;
    image.width = 2;
    image.height = 1;
    image.samples = {255, 0, 0, 128, 0, 0, 255, 255};
    content.write("res/icon.png", testsupport::writePng(image));
    EXPECT_EQ(iconOfRun(), (std::vector<std::uint32_t>{0x80FF0000u, 0xFF0000FFu}));
}

TEST_F(WindowIconTest, WithoutAnIconTheWindowKeepsNone) {
    EXPECT_TRUE(iconOfRun().empty());
}

} // namespace
} // namespace dxdrivertest
