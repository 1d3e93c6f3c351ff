// The central error report, its entry points and the per-thread XML parse depth.
#include "engine/ErrorReport.h"

#include "engine/Exception.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine {

sigslot::signal4<const char*, unsigned int, ERROR_ACTION, const std::string&> errorSignal;

namespace {

// The fallback output when no engine output is installed: log text is written unchanged, and a box
// becomes one line "[caption] text".
class StandardErrorOutput final : public IErrorOutput {
public:
    void writeLog(const std::string& text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
    void showMessageBox(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
};

StandardErrorOutput gStandardErrorOutput;
// Atomic so setErrorOutput's exchange and a report reading it on another thread each see a whole
// pointer.
std::atomic<IErrorOutput*> gErrorOutput{nullptr};

IErrorOutput& errorOutput() {
    IErrorOutput* output = gErrorOutput.load();
    return output ? *output : gStandardErrorOutput;
}

// Per thread, so a parse on a loading thread does not make the main thread's reports throw early.
thread_local int tXmlParseDepth = 0;

std::mutex gShownLock;
std::string gLastShown;

} // namespace

bool wasReportShown(const std::string& text) {
    const std::lock_guard lock(gShownLock);
    // An empty record means no box has been shown yet, so the answer is false even for empty text.
    return !gLastShown.empty() && gLastShown == text;
}

IErrorOutput* setErrorOutput(IErrorOutput* output) {
    return gErrorOutput.exchange(output);
}

int xmlParseDepth() {
    return tXmlParseDepth;
}

XmlParseScope::XmlParseScope() {
    ++tXmlParseDepth;
}

XmlParseScope::~XmlParseScope() {
    --tXmlParseDepth;
}

void reportError(const char* file, unsigned int line, ERROR_ACTION action, const std::string& message) {
    std::string text = message;
    if (std::strcmp(file, "unspecified") != 0) {
        text += "\nERROR LOCATION:   " + std::string(file) + "(" + std::to_string(line) + ")";
    }

    if (action & kErrorLog) {
        errorOutput().writeLog("\n\n-----------FATAL ERROR-----------\n" + text +
                               "\n------------------------------------\n");
    }

    // Inside an XML parse the report leaves everything else to the outermost level, which
    // reports the whole chain once.
    if (xmlParseDepth() != 0) {
        // The log is still written, but the listeners and the box are skipped, and this throws
        // whatever the kErrorThrow bit says.
        throw Exception(text);
    }

    {
        // Reports may come from any thread: listeners hear one at a time. Recursive, so that a
        // listener may itself report.
        static std::recursive_mutex listenersLock;
        const std::lock_guard lock(listenersLock);
        errorSignal.emit(file, line, action, text);
    }

    if (action & kErrorShowBox) {
        {
            const std::lock_guard lock(gShownLock);
            // Recorded before the box appears, so wasReportShown already matches while the box is
            // up and afterwards.
            gLastShown = text;
        }
        errorOutput().showMessageBox("FATAL ERROR!", text);
    }
    if (action & kErrorThrow) {
        throw Exception(text);
    }
    // Reached only without kErrorThrow. Both actions defined here include that bit: 0x1f logs,
    // shows the box and throws, while 0x1c logs and throws with no box.
    std::exit(-1);
}

} // namespace engine

namespace {

std::string formatMessage(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

std::string formatMessage(const char* format, va_list args) {
    // vsnprintf cuts a message that does not fit the buffer.
    std::vector<char> buffer(engine::kErrorMessageBufferSize, '\0');
    // vsnprintf writes at most 49999 characters plus the terminating zero into the zero-filled
    // buffer, and the string is read up to that zero.
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return buffer.data();
}

} // namespace

void fatalErrorf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    // va_end runs before reportError because reportError never returns.
    va_end(args);
    // The "unspecified" file leaves the location line off the text.
    engine::reportError("unspecified", 0, engine::kFatalErrorAction, message);
}

void fatalErrorAt(const char* file, unsigned int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    engine::reportError(file, line, engine::kFatalErrorAction, message);
}

void raiseDataError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatMessage(format, args);
    va_end(args);
    // The data error action shows no box, so only the log and the thrown Exception carry the
    // message.
    engine::reportError("unspecified", 0, engine::kDataErrorAction, message);
}
