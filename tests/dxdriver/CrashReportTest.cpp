// Tests of the crash reports in child processes: faults on the main thread and on an engine thread, and an
// exception nothing catches, each written to the log and standard error before the process ends with 255.
#include "dxdriver/CrashReport.h"

#include "dxdriver/EngineImpl.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/Runnable.h"
#include "engine/Thread.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// The sanitizers install their own fault handlers at start-up; installCrashReports replaces them, as the
// process entry does.

namespace {

using dxdrivertest::readFile;
using testsupport::ChildProcess;
using testsupport::TempFolder;

const std::string kLogHeader = "Log file created at\n";

// The address the children fault on: the page at 0 is never mapped.
volatile std::uintptr_t gAddress = 16;

class Fault : public engine::Object, public engine::Runnable {
public:
    explicit Fault(bool write) : m_write(write) {}
    int run() override {
        auto* target = reinterpret_cast<volatile int*>(gAddress);
        if (m_write) {
            *target = 1;
            return 0;
        }
        return *target;
    }

private:
    bool m_write;
};

class Throw : public engine::Object, public engine::Runnable {
public:
    int run() override { throw engine::Exception("lost"); }
};

std::string accessReport(const char* access) {
    return std::string("\n\n-----------FATAL ERROR-----------\nAccess Violation trying to ") + access +
           " 0x0000000000000010\n------------------------------------\nPROGRAM EXITED WITH UNHANDLED EXCEPTION\n";
}

// Runs body in a child with crash reports installed and a log in folder, after one logged line.
ChildProcess::Result runCrashing(const TempFolder& folder, bool logging,
                                 const std::function<void(dxdriver::EngineImpl&)>& body) {
    ChildProcess child([&](int) {
        dxdriver::EngineImpl engine;
        engine.setLogPath(folder.path() + "/", "game");
        dxdriver::installCrashReports();
        engine.setLogging(logging);
        engine.logPrintf("started\n");
        body(engine);
        return 0;
    });
    return child.finish();
}

TEST(CrashReport, AFaultOnTheMainThreadIsReportedInTheLog) {
    TempFolder folder;
    const ChildProcess::Result result = runCrashing(folder, true, [](dxdriver::EngineImpl&) { Fault(true).run(); });
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 255);
    const std::string log = readFile(folder / "game.log");
    ASSERT_EQ(log.rfind(kLogHeader, 0), 0u) << log;
    EXPECT_EQ(log.substr(log.find("started")), "started\n" + accessReport("write to"));
    EXPECT_EQ(result.errors, accessReport("write to"));
}

TEST(CrashReport, AFaultOnAnEngineThreadIsReportedInTheLog) {
    TempFolder folder;
    const ChildProcess::Result result = runCrashing(folder, true, [](dxdriver::EngineImpl& engine) {
        const engine::Ref<engine::Thread> thread(engine.createThread(new Fault(false)));
        thread->start();
        for (;;) {
            pause();
        }
    });
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 255);
    const std::string log = readFile(folder / "game.log");
    EXPECT_EQ(log.substr(log.find("started")), "started\n" + accessReport("read from"));
    EXPECT_EQ(result.errors, accessReport("read from"));
}

TEST(CrashReport, AnExceptionNothingCatchesEndsTheProcessWithALogLine) {
    TempFolder folder;
    // With logging off the log is first created by the report itself.
    const ChildProcess::Result result = runCrashing(folder, false, [](dxdriver::EngineImpl& engine) {
        const engine::Ref<engine::Thread> thread(engine.createThread(new Throw()));
        thread->start();
        for (;;) {
            pause();
        }
    });
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 255);
    const std::string log = readFile(folder / "game.log");
    ASSERT_EQ(log.rfind(kLogHeader, 0), 0u) << log;
    EXPECT_EQ(log.find("started"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 40), "PROGRAM EXITED WITH UNHANDLED EXCEPTION\n");
    EXPECT_EQ(result.errors, "PROGRAM EXITED WITH UNHANDLED EXCEPTION\n");
}

// An abort (a failed assertion) gets the whole report, banners and all, as a fault does; a fault signal
// that a process sent says so instead of naming an address.
TEST(CrashReport, AnAbortOrASentSignalIsReportedInTheLog) {
    struct Case {
        const char* name;
        std::function<void()> end;
        const char* message;
    };
    const Case cases[] = {
        {"abort", [] { std::abort(); }, "abnormal program termination"},
        {"kill", [] { kill(getpid(), SIGSEGV); }, "SIGSEGV sent by a process"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const ChildProcess::Result result = runCrashing(folder, true, [&](dxdriver::EngineImpl&) {
            c.end();
            for (;;) {
                pause();
            }
        });
        const std::string report = std::string("\n\n-----------FATAL ERROR-----------\n") + c.message +
                                   "\n------------------------------------\nPROGRAM EXITED WITH UNHANDLED EXCEPTION\n";
        EXPECT_TRUE(result.exited) << c.name << ", signal " << result.signal;
        EXPECT_EQ(result.exitCode, 255) << c.name;
        const std::string log = readFile(folder / "game.log");
        EXPECT_EQ(log.substr(log.find("started")), "started\n" + report) << c.name;
        EXPECT_EQ(result.errors, report) << c.name;
    }
}

TEST(CrashReport, NamesEachFaultWithItsExceptionCode) {
    using Kind = plat::CrashKind;
    struct Case {
        Kind kind;
        const char* name;
        std::uint32_t code;
    };
    const Case cases[] = {
        {Kind::AccessViolation, "ACCESS_VIOLATION", 0xC0000005},
        {Kind::MisalignedAccess, "DATATYPE_MISALIGNMENT", 0x80000002},
        {Kind::BusError, "IN_PAGE_ERROR", 0xC0000006},
        {Kind::IntDivideByZero, "INT_DIVIDE_BY_ZERO", 0xC0000094},
        {Kind::IntOverflow, "INT_OVERFLOW", 0xC0000095},
        {Kind::FloatFault, "FLT_INVALID_OPERATION", 0xC0000090},
        {Kind::IllegalInstruction, "ILLEGAL_INSTRUCTION", 0xC000001D},
        {Kind::PrivilegedInstruction, "PRIV_INSTRUCTION", 0xC0000096},
    };
    const plat::CrashTexts texts = dxdriver::crashTexts();
    for (const Case& c : cases) {
        const plat::CrashKindText& text = texts.kinds[static_cast<std::size_t>(c.kind)];
        EXPECT_STREQ(text.name, c.name);
        EXPECT_EQ(text.code, c.code) << c.name;
    }
    EXPECT_STREQ(dxdriver::exceptionCodeName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_STREQ(dxdriver::exceptionCodeName(0x12345678), "UNKNOWN_EXCEPTION");

    // The report of a division by zero as the handler formats it.
    const plat::CrashKindText& divide = texts.kinds[static_cast<std::size_t>(Kind::IntDivideByZero)];
    char message[128];
    plat::formatCrashText(message, sizeof message, texts.faultFormat, divide.name, 0x401000, divide.code);
    EXPECT_STREQ(message, "INT_DIVIDE_BY_ZERO at 0x0000000000401000, code 0xc0000094");
}

} // namespace
