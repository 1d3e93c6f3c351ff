// The central error report: what each action bit does, inside and outside XML parses.
#include "engine/ErrorReport.h"

#include "engine/Exception.h"
#include "tests/support/ErrorCapture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kBanner = "\n\n-----------FATAL ERROR-----------\n";
constexpr const char* kClosing = "\n------------------------------------\n";

// Records the arguments of the latest errorSignal emission and counts emissions; leaveOnCall makes
// it disconnect itself from inside its own slot.
struct Listener : sigslot::HasSlots {
    int calls = 0;
    std::string file;
    unsigned int line = 0;
    engine::ERROR_ACTION action = 0;
    std::string text;
    bool leaveOnCall = false;

    void onError(const char* f, unsigned int l, engine::ERROR_ACTION a, const std::string& t) {
        ++calls;
        file = f;
        line = l;
        action = a;
        text = t;
        if (leaveOnCall) {
            // This disconnect runs while errorSignal is still emitting, so the signal must cope
            // with a slot leaving mid-call, and later reports reach no slot of this listener.
            engine::errorSignal.disconnect(this);
        }
    }
};

class ErrorReportTest : public testing::Test {
protected:
    ErrorReportTest() { engine::errorSignal.connect(&listener, &Listener::onError); }

    // Runs the report and returns the exception's message, or "(returned)" when nothing was thrown.
    template <typename F>
    std::string thrownBy(F report) {
        // Only engine::Exception is caught, so any other exception escapes and fails the test; a
        // report that returns normally yields the marker string instead of a message.
        try {
            report();
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return "(returned)";
    }

    testsupport::ErrorCapture capture;
    Listener listener;
};

struct ActionCase {
    engine::ERROR_ACTION action;
    bool insideXml;
    bool logged;
    bool listenerTold;
    bool boxShown;
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << "action 0x" << std::hex << c.action << (c.insideXml ? " inside an XML parse" : "");
}

class ErrorActionTest : public ErrorReportTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(ErrorActionTest, ActionBitsDecideLogListenerAndBox) {
    const ActionCase& c = GetParam();
    std::string thrown = thrownBy([&] {
        if (c.insideXml) {
            engine::XmlParseScope scope;
            engine::reportError("unspecified", 0, c.action, "broken");
        }
        // Outside a parse this is the only report; inside one the scoped report already throws, so
        // this call is never reached.
        engine::reportError("unspecified", 0, c.action, "broken");
    });
    EXPECT_EQ(thrown, "broken");
    EXPECT_EQ(capture.log, c.logged ? std::string(kBanner) + "broken" + kClosing : "");
    EXPECT_EQ(listener.calls, c.listenerTold ? 1 : 0);
    if (c.listenerTold) {
        EXPECT_EQ(listener.action, c.action);
    }
    ASSERT_EQ(capture.boxes.size(), c.boxShown ? 1u : 0u);
    if (c.boxShown) {
        EXPECT_EQ(capture.boxes[0].caption, "FATAL ERROR!");
        EXPECT_EQ(capture.boxes[0].text, "broken");
    }
    // The exception unwinds through the scope, so the per-thread depth must be back to zero, or
    // later reports would still count as inside a parse.
    EXPECT_EQ(engine::xmlParseDepth(), 0);
}

// Read each row by its columns: 0x13 outside a parse reaches the listener and a box but writes no
// log, while 0x1f inside a parse is only logged. Every row here throws, unlike the exit cases
// below.
INSTANTIATE_TEST_SUITE_P(Matrix, ErrorActionTest,
                         testing::Values(
                             // action, inside XML, logged, listener, box
                             ActionCase{0x1f, false, true, true, true},  // fatal errors
                             ActionCase{0x1c, false, true, true, false}, // data errors
                             ActionCase{0x18, false, true, true, false}, ActionCase{0x10, false, false, true, false},
                             ActionCase{0x13, false, false, true, true}, ActionCase{0x1f, true, true, false, false},
                             ActionCase{0x1c, true, true, false, false},
                             // Inside a parse even a report without the throw bit throws.
                             ActionCase{0x0a, true, true, false, false}, ActionCase{0x00, true, false, false, false}));

struct ExitCase {
    engine::ERROR_ACTION action;
    const char* stderrPattern;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << "action 0x" << std::hex << c.action;
}

class ErrorExitTest : public testing::TestWithParam<ExitCase> {};

// Without the throw bit the process ends with exit code -1. The default output writes the log
// and the box to standard error, which is all a dying process can show.
TEST_P(ErrorExitTest, EndsTheProcessWithoutTheThrowBit) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary rather
    // than a plain fork, as gtest advises when other threads may exist, as they do in the threaded
    // tests here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An exit code of -1 reaches the parent as 255, because only the low eight bits of an exit
    // status survive.
    EXPECT_EXIT(engine::reportError("unspecified", 0, GetParam().action, "bye"), testing::ExitedWithCode(255),
                GetParam().stderrPattern);
}

// For 0x0a the log comes first (banner dashes, the text, closing dashes) and the box follows as
// "[FATAL ERROR!] bye"; 0x02 prints only the box line, 0x08 ends with the log, and 0x00 and 0x05
// leave standard error empty.
INSTANTIATE_TEST_SUITE_P(Matrix, ErrorExitTest,
                         testing::Values(ExitCase{0x0a, "FATAL ERROR-+\nbye\n-+\n\\[FATAL ERROR!\\] bye"},
                                         ExitCase{0x02, "^\\[FATAL ERROR!\\] bye\n$"}, ExitCase{0x08, "bye\n-+\n$"},
                                         ExitCase{0x00, "^$"}, ExitCase{0x05, "^$"}));

TEST_F(ErrorReportTest, FatalErrorfReportsEverything) {
    EXPECT_EQ(thrownBy([] { fatalErrorf("CAN'T LOAD FIRST CHAPTER!"); }), "CAN'T LOAD FIRST CHAPTER!");
    EXPECT_EQ(capture.log, std::string(kBanner) + "CAN'T LOAD FIRST CHAPTER!" + kClosing);
    EXPECT_EQ(listener.file, "unspecified");
    EXPECT_EQ(listener.line, 0u);
    EXPECT_EQ(listener.action, engine::kFatalErrorAction);
    ASSERT_EQ(capture.boxes.size(), 1u);
}

// The formatted text gains a line "ERROR LOCATION:" with the file and the line in parentheses, and
// both the exception and the listener get this combined text.
TEST_F(ErrorReportTest, FatalErrorAtAddsTheLocation) {
    const std::string expected = "level 3 missing\nERROR LOCATION:   source/game/Chapter.cpp(353)";
    EXPECT_EQ(thrownBy([] { fatalErrorAt("source/game/Chapter.cpp", 353, "level %d missing", 3); }), expected);
    EXPECT_EQ(listener.text, expected);
    EXPECT_EQ(listener.file, "source/game/Chapter.cpp");
    EXPECT_EQ(listener.line, 353u);
}

TEST_F(ErrorReportTest, RaiseDataErrorShowsNoBox) {
    EXPECT_EQ(thrownBy([] { raiseDataError("bad tag <%s>", "pot"); }), "bad tag <pot>");
    EXPECT_EQ(listener.action, engine::kDataErrorAction);
    EXPECT_TRUE(capture.boxes.empty());
    EXPECT_NE(capture.log.find("bad tag <pot>"), std::string::npos);
}

// Both forms must pass the text through unformatted, whether it arrives as a %s argument or goes
// straight to reportError; boxes.at(1) is the second report's box, the first coming from
// fatalErrorf.
TEST_F(ErrorReportTest, PercentSignsInTextAreNeverInterpreted) {
    const std::string text = "100% of %s and %n";
    EXPECT_EQ(thrownBy([&] { fatalErrorf("%s", text.c_str()); }), text);
    EXPECT_EQ(thrownBy([&] { engine::reportError("unspecified", 0, 0x1f, text); }), text);
    EXPECT_EQ(capture.boxes.at(1).text, text);
    EXPECT_NE(capture.log.find(text + kClosing), std::string::npos);
}

// 60000 characters exceed the message buffer, so the thrown text must keep exactly
// kErrorMessageBufferSize - 1 of them.
TEST_F(ErrorReportTest, OverlongMessagesAreCut) {
    const std::string huge(60000, 'x');
    const std::string thrown = thrownBy([&] { raiseDataError("%s", huge.c_str()); });
    EXPECT_EQ(thrown.size(), engine::kErrorMessageBufferSize - 1);
}

TEST_F(ErrorReportTest, ListenerMayDisconnectItselfWhileTold) {
    listener.leaveOnCall = true;
    thrownBy([] { fatalErrorf("first"); });
    thrownBy([] { fatalErrorf("second"); });
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.text, "first");
}

// calls is a plain int with no lock, so the total of 4 × 200 = 800 comes out exact only if reports
// reach the listeners one at a time.
TEST_F(ErrorReportTest, ListenersHearReportsFromManyThreadsOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kReports = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kReports; ++i) {
                // Without the log bit: the capture's log is not for many threads.
                thrownBy([] { engine::reportError("unspecified", 0, engine::kErrorThrow, "busy"); });
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(listener.calls, kThreads * kReports);
}

// Trace: the first fatalErrorf reaches the reporter, whose first call raises a data error. That
// nested report reaches the reporter again (call 2, no raise) and throws, and its exception leaves
// the outer report, so "from the listener" is what gets caught. The second fatalErrorf is call 3
// and throws its own text.
TEST_F(ErrorReportTest, AListenerMayReportAnErrorOfItsOwn) {
    struct Reporter : sigslot::HasSlots {
        int calls = 0;
        void onError(const char*, unsigned int, engine::ERROR_ACTION, const std::string&) {
            if (++calls == 1) {
                raiseDataError("from the listener");
            }
        }
    } reporter;
    engine::errorSignal.connect(&reporter, &Reporter::onError);
    EXPECT_EQ(thrownBy([] { fatalErrorf("first"); }), "from the listener");
    EXPECT_EQ(thrownBy([] { fatalErrorf("second"); }), "second");
    EXPECT_EQ(reporter.calls, 3);
    EXPECT_EQ(listener.text, "second");
}

// Each XmlParseScope adds one to a depth kept per thread: two live scopes give 2, a new thread
// still sees 0, and closing both brings this thread back to 0.
TEST_F(ErrorReportTest, XmlDepthIsPerThreadAndUnwinds) {
    {
        engine::XmlParseScope outer;
        engine::XmlParseScope inner;
        EXPECT_EQ(engine::xmlParseDepth(), 2);
        int otherThreadDepth = -1;
        std::thread([&] { otherThreadDepth = engine::xmlParseDepth(); }).join();
        EXPECT_EQ(otherThreadDepth, 0);
    }
    EXPECT_EQ(engine::xmlParseDepth(), 0);
}

// append joins the texts with a newline; the copy starts with a reference count of 0 and keeps the
// joined message.
TEST(ExceptionTest, AppendAddsALine) {
    engine::Exception e("A");
    e.append("B");
    EXPECT_STREQ(e.what(), "A\nB");
    engine::Exception copy(e);
    EXPECT_EQ(copy.getRefCount(), 0);
    EXPECT_EQ(copy.getMessage(), "A\nB");
}

} // namespace
