// Crash reports: a processor fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort (SIGABRT: a failed
// assertion, std::terminate without a handler) on any thread writes a short report to the log and standard
// error and ends the process with exit code 255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The faults a report tells apart.
enum class CrashKind : unsigned char {
    AccessViolation,       // SIGSEGV: an address not mapped or not allowed; reported with accessFormat
    MisalignedAccess,      // SIGBUS, misaligned address
    BusError,              // SIGBUS otherwise, such as a mapped file that shrank
    IntDivideByZero,       // SIGFPE
    IntOverflow,           // SIGFPE
    FloatFault,            // SIGFPE from any floating-point trap
    IllegalInstruction,    // SIGILL
    PrivilegedInstruction, // SIGILL, privileged opcode or register
};
inline constexpr std::size_t kCrashKindCount = 8;

struct CrashKindText {
    const char* name = "";
    std::uint32_t code = 0;
};

// The report's texts, which the engine owns. Formats take %s, %p (the address as 0x-less, zero-padded
// upper-case hex of pointer width), %x (lower-case hex) and %%.
struct CrashTexts {
    // Written before and after the message, as they are.
    const char* before = "";
    const char* after = "";
    // An access violation: %s is readFrom or writeTo, %p the address it tried, %x its kind's code.
    const char* accessFormat = "";
    const char* readFrom = "";
    const char* writeTo = "";
    // Any other fault: %s the kind's name, %p the faulting instruction, %x the kind's code.
    const char* faultFormat = "";
    // An abort, as it is.
    const char* abortText = "";
    // A fault signal that a process sent (kill, sigqueue, raise) rather than a fault: %s the signal's name
    // ("SIGSEGV"). It has no address, and the fields that would hold one hold the sender's.
    const char* sentFormat = "";
    CrashKindText kinds[kCrashKindCount];
};

// Copies the texts (each cut to fit a fixed store) and installs the handlers with an alternate stack for
// the calling thread; install after the sanitizers have set theirs, as main does. Reports go to standard
// error and, when logFd is not -1, to logFd.
void installCrashHandlers(const CrashTexts& texts, int logFd = -1);
// Makes SIGHUP (the terminal closing, a session ending) do what SIGTERM does: the window layer turns SIGTERM
// into a request to close, so the program shuts down in order; before it has, both end the process.
void treatHangupAsTerminate();

// Changes where reports go besides standard error, for a log opened later; -1 for nowhere.
void setCrashLog(int logFd);

// Gives the calling thread an alternate signal stack, so that a stack overflow on it is reported instead of
// killing the process silently. Every thread that runs engine code calls it first; the stack is released,
// and any stack there before put back, when the thread ends. A second call on a thread does nothing. False
// when the system gave no stack (the thread then runs as before).
bool installThreadCrashStack();

// The handler's formatting, which allocates nothing and calls no library: writes at most capacity - 1
// characters and a 0 to out, returns the number of characters written.
std::size_t formatCrashText(char* out, std::size_t capacity, const char* format, const char* text,
                            std::uintptr_t address, std::uint32_t code);

} // namespace plat
