// The central error report: every fatal condition and data error goes through reportError, which
// logs it, tells the error signal's listeners, may show a message box, then throws or ends the process.
#pragma once

#include "engine/sigslot.h"

#include <cstdint>
#include <string>

namespace engine {

// Bits of an error report's action. Bits 0x01 and 0x04 have no effect of their own; they reach
// the error signal's listeners with the rest.
using ERROR_ACTION = uint32_t;
inline constexpr ERROR_ACTION kErrorShowBox = 0x02;
inline constexpr ERROR_ACTION kErrorLog = 0x08;
inline constexpr ERROR_ACTION kErrorThrow = 0x10; // without it the process ends with exit code -1
inline constexpr ERROR_ACTION kFatalErrorAction = 0x1f;
inline constexpr ERROR_ACTION kDataErrorAction = 0x1c;

// The entry points format into a buffer of this many characters, the terminating zero included;
// a longer message is cut.
inline constexpr size_t kErrorMessageBufferSize = 50000;

// The global error signal: (file, line, action, text). Emitted on the reporting thread.
extern sigslot::signal4<const char*, unsigned int, ERROR_ACTION, const std::string&> errorSignal;

// Where the report writes its log text and shows its box. The engine installs its own; without
// one, both go to standard error. Tests install recorders.
class IErrorOutput {
public:
    virtual void writeLog(const std::string& text) = 0;
    virtual void showMessageBox(const std::string& caption, const std::string& text) = 0;

protected:
    ~IErrorOutput() = default;
};

// Installs output (null restores the default) and returns the one it replaces.
IErrorOutput* setErrorOutput(IErrorOutput* output);

[[noreturn]] void reportError(const char* file, unsigned int line, ERROR_ACTION action, const std::string& message);

// Whether a report that showed its box carried exactly this text (its message with its location): an
// exception that leaves the program with that text has been told to the player already.
bool wasReportShown(const std::string& text);

// The calling thread's depth of XML parses. While it is above 0 every report throws at once, so
// the parse functions can add the file and place on the way out.
int xmlParseDepth();

class XmlParseScope {
public:
    XmlParseScope();
    ~XmlParseScope();
    XmlParseScope(const XmlParseScope&) = delete;
    XmlParseScope& operator=(const XmlParseScope&) = delete;
};

} // namespace engine

// printf-style entry points. Text that comes from data or files is passed as an argument, never
// as the format: fatalErrorf("%s", text).
[[noreturn]] void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalErrorAt(const char* file, unsigned int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void raiseDataError(const char* format, ...) __attribute__((format(printf, 1, 2)));
