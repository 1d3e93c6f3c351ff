// The engine's log lines, its switch, the crash translator per thread and the message texts.
#include "dxdriver/EngineImpl.h"
#include "engine/ScratchBuffer.h"
#include "plat/CrashHandler.h"
#include "plat/FileSystem.h"
#include "plat/MessageFormat.h"
#include "plat/Process.h"

#include <cstdarg>
#include <cstdio>

namespace dxdriver {

void EngineImpl::setLogging(bool logging) {
    m_logging = logging;
}

void EngineImpl::setLogPath(const std::string& folder, const std::string& executable) {
    std::lock_guard lock(m_logMutex);
    m_logFile.setPath(folder, executable.empty() ? plat::executablePath() : executable);
}

void EngineImpl::writeLog(const char* format, va_list args) {
    std::lock_guard lock(m_logMutex);
    engine::ScratchBuffer text;
    // Longer text is cut at the buffer's size less its zero.
    std::vsnprintf(text.get(), text.size(), format, args);
    // Every character may gain a "\r", so twice the text's room always holds the result.
    char converted[2 * engine::ScratchBuffer::size()];
    std::size_t length = 0;
    for (const char* c = text.get(); *c != '\0'; ++c) {
        if (*c == '\n') {
            converted[length++] = '\r';
        }
        converted[length++] = *c;
    }
    m_logFile.write(converted, length);
}

void EngineImpl::vlogPrintf(const char* format, va_list args) {
    if (m_logging) {
        writeLog(format, args);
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

} // namespace dxdriver
