// The engine's log lines, its switch, the crash translator per thread, the message texts and the locale's format.
#include "dxdriver/EngineImpl.h"
#include "engine/ScratchBuffer.h"
#include "plat/CrashHandler.h"
#include "plat/FileSystem.h"
#include "plat/Locale.h"
#include "plat/MessageFormat.h"
#include "plat/Process.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace dxdriver {

void EngineImpl::setLogging(bool logging) {
    m_logging = logging;
}

void EngineImpl::setLogPath(const std::string& folder, const std::string& executable) {
    std::lock_guard lock(m_logMutex);
    m_logFile.setPath(folder, executable.empty() ? plat::executablePath() : executable);
}

namespace {

// Whether a line is a warning or an error: the first word of its format (after any blank lines) says so. The
// format is the program's own word; a line whose text comes whole from an argument (a fatal report's, which
// its box tells) is the log's alone.
bool isWarningOrError(const char* format) {
    while (*format == '\n') {
        ++format;
    }
    // The words are lower case; the format's letters are compared in either case.
    const auto startsWith = [format](const char* word) {
        for (size_t i = 0; word[i] != '\0'; ++i) {
            if ((format[i] | 0x20) != word[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("warning") || startsWith("error");
}

} // namespace

void EngineImpl::writeLog(const char* format, va_list args) {
    engine::ScratchBuffer text;
    // Longer text is cut at the buffer's size less its zero.
    std::vsnprintf(text.get(), text.size(), format, args);
    std::lock_guard lock(m_logMutex);
    // Lines end as this platform's text files do, with "\n" alone.
    m_logFile.write(text.get(), std::strlen(text.get()));
}

void EngineImpl::vlogPrintf(const char* format, va_list args) {
    const bool logging = m_logging;
    const bool warning = isWarningOrError(format);
    // Most lines are for the log alone, and are not even formatted while it is off.
    if (!logging && !warning) {
        return;
    }
    engine::ScratchBuffer text;
    std::vsnprintf(text.get(), text.size(), format, args);
    // Warnings and errors are for whoever started the program too, whether or not the log is kept.
    if (warning) {
        const std::lock_guard lock(m_logMutex);
        std::fputs(text.get(), stderr);
        std::fflush(stderr);
    }
    if (logging) {
        std::lock_guard lock(m_logMutex);
        m_logFile.write(text.get(), std::strlen(text.get()));
    }
}

void EngineImpl::debugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void EngineImpl::logPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void EngineImpl::tracePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void EngineImpl::installExceptionTranslator(bool /*withMessageBox*/) {
    plat::installThreadCrashStack();
}

std::string EngineImpl::getErrorText(int code) {
    return plat::fs::errorText(code);
}

std::string EngineImpl::loadResourceString(unsigned /*id*/) {
    return {};
}

std::string EngineImpl::formatResourceString(unsigned id, ...) {
    const std::string text = loadResourceString(id);
    if (text.empty()) {
        return text;
    }
    va_list args;
    va_start(args, id);
    std::string formatted = formatMessage(text, &args);
    va_end(args);
    return formatted;
}

std::string EngineImpl::formatMessage(const std::string& format, va_list* arguments) {
    std::string text;
    std::string error;
    if (!plat::formatMessage(format, arguments, engine::ScratchBuffer::size(), text, error)) {
        debugPrintf("Failed to format message: %s\n", error.c_str());
        return format;
    }
    return text;
}

engine::LocaleFormat EngineImpl::getLocaleFormat() {
    const plat::LocaleFacts facts = plat::readLocaleFacts();
    return {facts.thousandsSeparator, facts.grouping, facts.timeSeparator, facts.ownNumberForm};
}

} // namespace dxdriver
