// Tests of the crash reports: real faults in child processes, on the main thread and on workers, and the
// signal-safe formatting the reports use.
#include "plat/CrashHandler.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

// The sanitizers' own fault handlers are installed at start-up; installCrashHandlers replaces them with
// sigaction, as the program's entry does. They also give every thread an alternate stack, which the
// stack-overflow test takes away first so that it sees only the stack the thread installs itself.

namespace {

using testsupport::ChildProcess;

constexpr std::size_t kDivide = static_cast<std::size_t>(plat::CrashKind::IntDivideByZero);
constexpr std::size_t kIllegal = static_cast<std::size_t>(plat::CrashKind::IllegalInstruction);
constexpr std::size_t kBus = static_cast<std::size_t>(plat::CrashKind::BusError);

plat::CrashTexts reportTexts(const char* before) {
    plat::CrashTexts texts;
    texts.before = before;
    texts.after = "\n== END ==\n";
    texts.accessFormat = "Access Violation trying to %s 0x%p";
    texts.readFrom = "read from";
    texts.writeTo = "write to";
    texts.faultFormat = "%s at 0x%p, code 0x%x";
    texts.abortText = "aborted";
    texts.sentFormat = "%s was sent";
    texts.kinds[kDivide] = {"INT_DIVIDE_BY_ZERO", 0xC0000094};
    texts.kinds[kIllegal] = {"ILLEGAL_INSTRUCTION", 0xC000001D};
    texts.kinds[kBus] = {"IN_PAGE_ERROR", 0xC0000006};
    return texts;
}

// True when report is "<name> at 0x<16 upper-case hex digits>, code 0x<code>" and the closing text.
bool isFaultReport(const std::string& report, const std::string& name, const std::string& code) {
    const std::string head = name + " at 0x";
    const std::string tail = ", code 0x" + code + "\n== END ==\n";
    return report.size() == head.size() + 16 + tail.size() && report.rfind(head, 0) == 0 &&
           report.compare(head.size() + 16, std::string::npos, tail) == 0 &&
           report.find_first_not_of("0123456789ABCDEF", head.size()) == head.size() + 16;
}

std::string hexAddress(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

// A page the children fault on; mapped before the fork so the parent knows its address.
class CrashHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        m_page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m_page, MAP_FAILED);
    }
    void TearDown() override { munmap(m_page, 4096); }

    volatile int* target() const { return static_cast<volatile int*>(m_page) + 4; }

    void* m_page = nullptr;
};

TEST_F(CrashHandlerTest, AccessViolationsAreReportedToTheLogAndStandardError) {
    struct Case {
        const char* name;
        bool write;
        bool onWorker;
    };
    for (const Case& c : {Case{"write on the main thread", true, false}, Case{"read on a worker", false, true}}) {
        volatile int* address = target();
        ChildProcess child([&](int output) {
            // The texts are copied: the report must not read the caller's memory, which may be gone.
            std::string before = "\n== FATAL ERROR ==\n";
            plat::installCrashHandlers(reportTexts(before.c_str()), -1);
            before.assign(before.size(), '#');
            plat::setCrashLog(output);
            const auto fault = [&] {
                if (c.write) {
                    *address = 1;
                } else {
                    (void)*address;
                }
            };
            if (c.onWorker) {
                std::thread([&] {
                    plat::installThreadCrashStack();
                    fault();
                }).join();
            } else {
                fault();
            }
            return 0;
        });
        const ChildProcess::Result result = child.finish();
        const std::string expected = std::string("\n== FATAL ERROR ==\nAccess Violation trying to ") +
                                     (c.write ? "write to" : "read from") + " 0x" + hexAddress((void*)address) +
                                     "\n== END ==\n";
        EXPECT_TRUE(result.exited) << c.name << ", signal " << result.signal;
        EXPECT_EQ(result.exitCode, 255) << c.name;
        EXPECT_EQ(result.output, expected) << c.name;
        EXPECT_EQ(result.errors, expected) << c.name;
    }
}

volatile bool gStopRecursion = false;

int recurse(volatile char* previous) {
    volatile char frame[512];
    frame[0] = previous != nullptr ? previous[1] : 1;
    if (gStopRecursion) {
        return 0;
    }
    return recurse(frame) + frame[0];
}

TEST_F(CrashHandlerTest, StackOverflowOnAWorkerIsReportedWithItsOwnStack) {
    for (bool ownStack : {true, false}) {
        ChildProcess child([&](int output) {
            plat::installCrashHandlers(reportTexts(""), output);
            std::thread([&] {
                stack_t none{};
                none.ss_flags = SS_DISABLE;
                sigaltstack(&none, nullptr);
                if (ownStack && !plat::installThreadCrashStack()) {
                    _exit(3);
                }
                recurse(nullptr);
            }).join();
            return 0;
        });
        const ChildProcess::Result result = child.finish();
        if (ownStack) {
            EXPECT_TRUE(result.exited) << "signal " << result.signal;
            EXPECT_EQ(result.exitCode, 255);
            EXPECT_EQ(result.output.rfind("Access Violation trying to ", 0), 0u) << result.output;
        } else {
            // Without a stack of its own the handler cannot run: what the thread's call prevents.
            EXPECT_EQ(result.signal, SIGSEGV);
            EXPECT_EQ(result.output, "");
        }
    }
}

#if defined(__x86_64__)
// The sanitizer would report the division itself; the processor's fault is what is tested here.
__attribute__((no_sanitize("integer-divide-by-zero"))) int divide(int a, int b) {
    return a / b;
}
volatile int gQuotient = 0;
#endif

TEST_F(CrashHandlerTest, OtherFaultsNameTheirKindAndCode) {
    testsupport::TempFolder temp;
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* kind;
        const char* code;
    };
    const Case cases[] = {
#if defined(__x86_64__)
        {"division by zero",
         [] {
             volatile int seven = 7;
             volatile int zero = 0;
             gQuotient = divide(seven, zero);
         },
         "INT_DIVIDE_BY_ZERO", "c0000094"},
#endif
        {"trap instruction", [] { __builtin_trap(); }, "ILLEGAL_INSTRUCTION", "c000001d"},
        // A mapped file that shrank under the program.
        {"mapped file cut short",
         [&] {
             const int fd = open((temp / "mapped").c_str(), O_RDWR | O_CREAT, 0600);
             if (fd < 0 || ftruncate(fd, 8192) != 0) {
                 _exit(3);
             }
             auto* bytes = static_cast<volatile char*>(mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
             if (ftruncate(fd, 0) != 0) {
                 _exit(3);
             }
             (void)bytes[4096];
         },
         "IN_PAGE_ERROR", "c0000006"},
    };
    for (const Case& c : cases) {
        ChildProcess child([&](int output) {
            plat::installCrashHandlers(reportTexts(""), output);
            c.fault();
            return 0;
        });
        const ChildProcess::Result result = child.finish();
        EXPECT_EQ(result.exitCode, 255) << c.name << ", signal " << result.signal;
        EXPECT_TRUE(isFaultReport(result.output, c.kind, c.code)) << c.name << ": " << result.output;
    }
}

// An abort (a failed assertion) is reported as the faults are, on the main thread or a worker.
TEST_F(CrashHandlerTest, AnAbortIsReported) {
    for (const bool onWorker : {false, true}) {
        ChildProcess child([&](int output) -> int {
            plat::installCrashHandlers(reportTexts("\n== FATAL ERROR ==\n"), output);
            if (onWorker) {
                std::thread([] { std::abort(); }).join();
            }
            std::abort();
        });
        const ChildProcess::Result result = child.finish();
        EXPECT_TRUE(result.exited) << onWorker << ", signal " << result.signal;
        EXPECT_EQ(result.exitCode, 255) << onWorker;
        EXPECT_EQ(result.output, "\n== FATAL ERROR ==\naborted\n== END ==\n") << onWorker;
        EXPECT_EQ(result.errors, result.output) << onWorker;
    }
}

// A fault signal that another process sends carries the sender's process id where a fault's address would
// be: it is reported as sent, never as a fault at that address.
TEST_F(CrashHandlerTest, AFaultSignalSentByAProcessIsNoFault) {
    struct Case {
        int signal;
        const char* name;
        bool queued;
    };
    for (const Case& c : {Case{SIGSEGV, "SIGSEGV", false}, Case{SIGBUS, "SIGBUS", true}, Case{SIGFPE, "SIGFPE", false},
                          Case{SIGILL, "SIGILL", true}}) {
        ChildProcess child([&](int output) -> int {
            plat::installCrashHandlers(reportTexts(""), output);
            const pid_t self = getpid();
            if (fork() == 0) {
                if (c.queued) {
                    sigqueue(self, c.signal, sigval{});
                } else {
                    kill(self, c.signal);
                }
                _exit(0);
            }
            for (;;) {
                pause();
            }
        });
        const ChildProcess::Result result = child.finish();
        EXPECT_TRUE(result.exited) << c.name << ", signal " << result.signal;
        EXPECT_EQ(result.exitCode, 255) << c.name;
        EXPECT_EQ(result.output, std::string(c.name) + " was sent\n== END ==\n");
    }
}

// SIGHUP does what SIGTERM does; with SDL's events running, that is a request to quit.
TEST(CrashHandler, AHangupShutsDownAsATerminateDoes) {
    ChildProcess child([](int output) {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            return 3;
        }
        plat::treatHangupAsTerminate();
        kill(getpid(), SIGHUP);
        SDL_Event event;
        for (int i = 0; i < 1000; ++i) {
            while (SDL_PollEvent(&event) != 0) {
                if (event.type == SDL_QUIT) {
                    (void)!write(output, "quit", 4);
                    SDL_Quit();
                    return 0;
                }
            }
            SDL_Delay(1);
        }
        return 4;
    });
    const ChildProcess::Result result = child.finish();
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "quit");
}

TEST(CrashHandler, FormatsWithoutTheCLibrary) {
    struct Case {
        const char* format;
        const char* text;
        std::uintptr_t address;
        std::uint32_t code;
        std::size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"Access Violation trying to %s 0x%p", "write to", 0x10, 0, 64,
         "Access Violation trying to write to 0x0000000000000010"},
        {"%s at 0x%p, code 0x%x", "INT_DIVIDE_BY_ZERO", 0x7F00DEADBEEF, 0xC0000094, 128,
         "INT_DIVIDE_BY_ZERO at 0x00007F00DEADBEEF, code 0xc0000094"},
        {"%p", "", UINTPTR_MAX, 0, 64, "FFFFFFFFFFFFFFFF"},
        {"%x|%x", "", 0, 0, 64, "0|0"},
        {"100%% %s", nullptr, 0, 0, 64, "100% (null)"},
        {"%q and %", "", 0, 0, 64, "%q and %"},
        // Cut at the capacity, always terminated.
        {"abcdef", "", 0, 0, 4, "abc"},
        {"%p", "", 0xABCDEF, 0, 6, "00000"},
        {"", "", 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        char out[128];
        std::memset(out, '?', sizeof out);
        const std::size_t length = plat::formatCrashText(out, c.capacity, c.format, c.text, c.address, c.code);
        EXPECT_STREQ(out, c.expected) << c.format;
        EXPECT_EQ(length, std::strlen(c.expected)) << c.format;
    }
    char untouched = '?';
    EXPECT_EQ(plat::formatCrashText(&untouched, 0, "x", "", 0, 0), 0u);
    EXPECT_EQ(untouched, '?');
}

} // namespace
