// The crash report's texts, the exception names they use, and the handler of exceptions nothing catches.
#include "dxdriver/CrashReport.h"

#include "dxdriver/LogFile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace dxdriver {

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// The exception code each kind of fault the platform tells apart is reported with. The platform does not
// say which floating-point trap fired; an invalid operation is the one unmasked traps mostly are.
constexpr std::uint32_t kKindCodes[plat::kCrashKindCount] = {
    0xC0000005, // AccessViolation
    0x80000002, // MisalignedAccess
    0xC0000006, // BusError
    0xC0000094, // IntDivideByZero
    0xC0000095, // IntOverflow
    0xC0000090, // FloatFault
    0xC000001D, // IllegalInstruction
    0xC0000096, // PrivilegedInstruction
};

std::atomic<LogFile*> gCrashLog{nullptr};

} // namespace

const char* exceptionCodeName(std::uint32_t code) {
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "UNKNOWN_EXCEPTION";
}

plat::CrashTexts crashTexts() {
    plat::CrashTexts texts;
    // The fatal-error report's banner and closing line, so that a crash reads in the log as other fatal
    // errors do, followed by the line of an exception nothing caught.
    texts.before = "\n\n-----------FATAL ERROR-----------\n";
    texts.after = "\n------------------------------------\nPROGRAM EXITED WITH UNHANDLED EXCEPTION\n";
    texts.accessFormat = "Access Violation trying to %s 0x%p";
    texts.readFrom = "read from";
    texts.writeTo = "write to";
    texts.faultFormat = "%s at 0x%p, code 0x%x";
    // The C runtime's own words for abort().
    texts.abortText = "abnormal program termination";
    texts.sentFormat = "%s sent by a process";
    for (std::size_t kind = 0; kind < plat::kCrashKindCount; ++kind) {
        texts.kinds[kind] = {exceptionCodeName(kKindCodes[kind]), kKindCodes[kind]};
    }
    return texts;
}

void installCrashReports() {
    const LogFile* log = gCrashLog.load();
    plat::installCrashHandlers(crashTexts(), log != nullptr ? log->descriptor() : -1);
    std::set_terminate(reportUnhandledException);
    plat::treatHangupAsTerminate();
}

void reportUnhandledException() {
    const std::size_t length = std::strlen(kUnhandledExceptionLine);
    if (LogFile* log = gCrashLog.load()) {
        log->write(kUnhandledExceptionLine, length);
    }
    std::fwrite(kUnhandledExceptionLine, 1, length, stderr);
    std::fflush(stderr);
    std::_Exit(255);
}

void setCrashLog(LogFile* log) {
    gCrashLog.store(log);
    plat::setCrashLog(log != nullptr ? log->descriptor() : -1);
}

LogFile* crashLog() {
    return gCrashLog.load();
}

} // namespace dxdriver
