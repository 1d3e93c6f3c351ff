// The log file: its name, its header and its writes.
#include "dxdriver/LogFile.h"

#include "dxdriver/CrashReport.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace dxdriver {

LogFile::LogFile() : m_utc(currentUtcTime) {}

LogFile::~LogFile() {
    if (crashLog() == this) {
        setCrashLog(nullptr);
    }
}

void LogFile::setPath(const std::string& folder, const std::string& executable) {
    const std::size_t slash = executable.rfind('/');
    std::string name = slash == std::string::npos ? executable : executable.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    std::string path = name.empty() ? std::string() : folder + name + ".log";
    if (path != m_path) {
        m_file.close();
        m_attempted = false;
        m_path = std::move(path);
    }
    setCrashLog(this);
}

void LogFile::setUtcSource(UtcSource source) {
    m_utc = std::move(source);
}

void LogFile::create() {
    if (m_file.isOpen() || m_path.empty() || m_attempted) {
        return;
    }
    m_attempted = true;
    // Only the user reads the log, and a link planted at its name must not redirect it.
    if (!m_file.create(m_path, plat::File::Links::Refuse)) {
        // The log cannot say that it is missing, so standard error does, once; the program runs on without it.
        const std::size_t slash = m_path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_path.substr(0, slash + 1);
        std::fprintf(stderr, "No log file in %s: %s\n", folder.c_str(), m_file.errorText().c_str());
        std::fflush(stderr);
        return;
    }
    const UtcTime now = m_utc();
    put("Log file created at\n");
    put(formatLongDate(now));
    put("\n");
    put(formatTimeOfDay(now));
    put("\n\n");
    put(m_pending);
    m_pending.clear();
    m_pending.shrink_to_fit();
    if (crashLog() == this) {
        setCrashLog(this);
    }
}

void LogFile::put(const std::string& text) {
    m_file.write(text.data(), text.size());
}

void LogFile::write(const char* text, std::size_t length) {
    if (m_path.empty()) {
        // Start-up reports its first problems before it knows the data folder; they must reach the file.
        m_pending.append(text, std::min(length, kPendingLimit - m_pending.size()));
        return;
    }
    create();
    if (m_file.isOpen()) {
        m_file.write(text, length);
    }
}

} // namespace dxdriver
