// Crash reports: a processor fault or an abort on any thread, or an exception that nothing catches, is written to the
// log and standard error as the engine's fatal-error report, and the process ends with exit code 255.
#pragma once

#include "plat/CrashHandler.h"

#include <cstdint>

namespace dxdriver {

class LogFile;

// The line the log gets when the program dies of an unhandled exception.
inline constexpr const char* kUnhandledExceptionLine = "PROGRAM EXITED WITH UNHANDLED EXCEPTION\n";

// The name of a processor exception code: "ACCESS_VIOLATION" for 0xC0000005 and so on; "UNKNOWN_EXCEPTION"
// for a code without one.
const char* exceptionCodeName(std::uint32_t code);

// The report's texts: the fatal-error banner, "Access Violation trying to %s 0x%p" with "read from" or
// "write to", "%s at 0x%p, code 0x%x" with each fault's exception name and code, "abnormal program
// termination" for an abort, "%s sent by a process" for a fault signal sent by kill, the closing dashes and
// kUnhandledExceptionLine.
plat::CrashTexts crashTexts();

// Installs the fault handlers with crashTexts() for the whole process and an alternate stack for the calling
// thread, makes an exception that nothing catches end the process through reportUnhandledException, and
// makes SIGHUP shut the program down as SIGTERM does. The process entry calls it first thing, after the
// sanitizers have set their own handlers.
void installCrashReports();

// Writes kUnhandledExceptionLine to the log (creating it when its path is set) and to standard error, then
// ends the process with exit code 255. Installed as the terminate handler.
[[noreturn]] void reportUnhandledException();

// The log that reports go to besides standard error: set by the log file when its path is set and again once
// it is open; null for none.
void setCrashLog(LogFile* log);
LogFile* crashLog();

} // namespace dxdriver
