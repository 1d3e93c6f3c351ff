// The fault handler and its async-signal-safe report, and the alternate stacks it runs on.
#include "plat/CrashHandler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The texts live here so that the handler reads no memory the program may have freed or overwritten.
struct StoredTexts {
    char pool[4096] = {};
    std::size_t used = 0;
    const char* before = "";
    const char* after = "";
    const char* accessFormat = "";
    const char* readFrom = "";
    const char* writeTo = "";
    const char* faultFormat = "";
    const char* abortText = "";
    const char* sentFormat = "";
    CrashKindText kinds[kCrashKindCount];

    const char* keep(const char* text) {
        if (text == nullptr) {
            return "";
        }
        char* start = pool + used;
        const std::size_t room = sizeof pool - used;
        if (room == 0) {
            return "";
        }
        const std::size_t length = std::min(std::strlen(text), room - 1);
        std::memcpy(start, text, length);
        start[length] = '\0';
        used += length + 1;
        return start;
    }
};

StoredTexts gTexts;
std::atomic<int> gLogFd{-1};
// The thread id of the one report being written, 0 while there is none.
std::atomic<pid_t> gReporter{0};

void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t put = write(fd, text, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        text += put;
        length -= static_cast<std::size_t>(put);
    }
}

void writeReport(int fd, const char* message, std::size_t length) {
    writeAll(fd, gTexts.before, std::strlen(gTexts.before));
    writeAll(fd, message, length);
    writeAll(fd, gTexts.after, std::strlen(gTexts.after));
}

CrashKind kindOf(int signal, int code) {
    switch (signal) {
    case SIGSEGV:
        return CrashKind::AccessViolation;
    case SIGBUS:
        return code == BUS_ADRALN ? CrashKind::MisalignedAccess : CrashKind::BusError;
    case SIGFPE:
        return code == FPE_INTDIV   ? CrashKind::IntDivideByZero
               : code == FPE_INTOVF ? CrashKind::IntOverflow
                                    : CrashKind::FloatFault;
    default:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? CrashKind::PrivilegedInstruction
                                                        : CrashKind::IllegalInstruction;
    }
}

bool wasWrite(const void* context) {
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code is set for a write.
    return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
    return false;
#endif
}

std::uintptr_t instructionAddress(const siginfo_t* info, const void* context) {
#if defined(__x86_64__)
    (void)info;
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
    (void)context;
    return reinterpret_cast<std::uintptr_t>(info->si_addr);
#endif
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "SIGABRT";
    }
}

// Async-signal-safe: raise is.
void forwardHangup(int) {
    raise(SIGTERM);
}

void handleFault(int signal, siginfo_t* info, void* context) {
    const pid_t self = gettid();
    pid_t reporter = 0;
    if (!gReporter.compare_exchange_strong(reporter, self)) {
        // A fault inside the report ends at once; a fault on another thread waits for the report to end
        // the process, so that two reports never interleave.
        if (reporter == self) {
            _exit(255);
        }
        for (;;) {
            pause();
        }
    }

    const CrashKind kind = kindOf(signal, info->si_code);
    const CrashKindText& kindText = gTexts.kinds[static_cast<std::size_t>(kind)];
    char message[1024];
    std::size_t length;
    if (signal == SIGABRT) {
        length = formatCrashText(message, sizeof message, "%s", gTexts.abortText, 0, 0);
    } else if (info->si_code <= 0) {
        // Sent, not raised by the processor (SI_USER, SI_QUEUE, SI_TKILL): si_addr shares its place with
        // the sender's process id, so there is no address to report.
        length = formatCrashText(message, sizeof message, gTexts.sentFormat, signalName(signal), 0, 0);
    } else if (kind == CrashKind::AccessViolation) {
        length = formatCrashText(message, sizeof message, gTexts.accessFormat,
                                 wasWrite(context) ? gTexts.writeTo : gTexts.readFrom,
                                 reinterpret_cast<std::uintptr_t>(info->si_addr), kindText.code);
    } else {
        length = formatCrashText(message, sizeof message, gTexts.faultFormat, kindText.name,
                                 instructionAddress(info, context), kindText.code);
    }

    const int logFd = gLogFd.load();
    if (logFd >= 0 && logFd != STDERR_FILENO) {
        writeReport(logFd, message, length);
    }
    writeReport(STDERR_FILENO, message, length);
    _exit(255);
}

std::size_t alternateStackSize() {
    long size = 64L * 1024;
#ifdef _SC_SIGSTKSZ
    size = std::max(size, 4 * sysconf(_SC_SIGSTKSZ));
#endif
    const long page = sysconf(_SC_PAGESIZE);
    return static_cast<std::size_t>((size + page - 1) / page * page);
}

// One thread's alternate stack, with an inaccessible page below it so that running off its end faults
// instead of overwriting other memory. The stack that was there before comes back when the thread ends.
class ThreadStack {
public:
    ThreadStack() {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_size = alternateStackSize() + page;
        void* memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) {
            return;
        }
        m_memory = memory;
        mprotect(m_memory, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(m_memory) + page;
        stack.ss_size = m_size - page;
        if (sigaltstack(&stack, &m_previous) != 0) {
            munmap(m_memory, m_size);
            m_memory = nullptr;
        }
    }

    ~ThreadStack() {
        if (m_memory == nullptr) {
            return;
        }
        // Whoever set the previous stack (the sanitizers do, for every thread) frees it when the thread
        // ends; it must find its own stack there, not ours.
        if ((m_previous.ss_flags & SS_DISABLE) != 0) {
            m_previous = {};
            m_previous.ss_flags = SS_DISABLE;
        }
        sigaltstack(&m_previous, nullptr);
        munmap(m_memory, m_size);
    }

    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

    bool installed() const { return m_memory != nullptr; }

private:
    void* m_memory = nullptr;
    std::size_t m_size = 0;
    stack_t m_previous{};
};

} // namespace

std::size_t formatCrashText(char* out, std::size_t capacity, const char* format, const char* text,
                            std::uintptr_t address, std::uint32_t code) {
    if (capacity == 0) {
        return 0;
    }
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length + 1 < capacity) {
            out[length++] = c;
        }
    };
    const auto putHex = [&](std::uint64_t value, int minDigits, const char* digits) {
        char reversed[16];
        int count = 0;
        do {
            reversed[count++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (count < minDigits) {
            reversed[count++] = '0';
        }
        while (count > 0) {
            put(reversed[--count]);
        }
    };
    if (format == nullptr) {
        format = "";
    }
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%' || p[1] == '\0') {
            put(*p);
            continue;
        }
        switch (*++p) {
        case 's':
            for (const char* s = text != nullptr ? text : "(null)"; *s != '\0'; ++s) {
                put(*s);
            }
            break;
        case 'p':
            putHex(address, static_cast<int>(2 * sizeof(void*)), "0123456789ABCDEF");
            break;
        case 'x':
            putHex(code, 1, "0123456789abcdef");
            break;
        case '%':
            put('%');
            break;
        default:
            put('%');
            put(*p);
            break;
        }
    }
    out[length] = '\0';
    return length;
}

void installCrashHandlers(const CrashTexts& texts, int logFd) {
    gTexts = StoredTexts{};
    gTexts.before = gTexts.keep(texts.before);
    gTexts.after = gTexts.keep(texts.after);
    gTexts.accessFormat = gTexts.keep(texts.accessFormat);
    gTexts.readFrom = gTexts.keep(texts.readFrom);
    gTexts.writeTo = gTexts.keep(texts.writeTo);
    gTexts.faultFormat = gTexts.keep(texts.faultFormat);
    gTexts.abortText = gTexts.keep(texts.abortText);
    gTexts.sentFormat = gTexts.keep(texts.sentFormat);
    for (std::size_t i = 0; i < kCrashKindCount; ++i) {
        gTexts.kinds[i] = {gTexts.keep(texts.kinds[i].name), texts.kinds[i].code};
    }
    gLogFd.store(logFd);

    // Without the stack only a stack overflow on this thread goes unreported; the handlers still count.
    (void)installThreadCrashStack();
    struct sigaction action {};
    action.sa_sigaction = handleFault;
    sigemptyset(&action.sa_mask);
    // NODEFER so that a fault inside the handler reaches it again and ends the process with the same code,
    // instead of the kernel killing a process whose signal is blocked.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void treatHangupAsTerminate() {
    struct sigaction action {};
    action.sa_handler = forwardHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

void setCrashLog(int logFd) {
    gLogFd.store(logFd);
}

bool installThreadCrashStack() {
    thread_local ThreadStack stack;
    return stack.installed();
}

} // namespace plat
