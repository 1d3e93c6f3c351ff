// dxdriver::LogFile: the plain-text log in the data folder, named after the executable, created at the first
// write after its path is set and replacing the previous run's log. Text written before the path is known is
// kept and begins the file.
#pragma once

#include "dxdriver/UtcTime.h"
#include "plat/File.h"

#include <cstddef>
#include <string>

namespace dxdriver {

class LogFile {
public:
    static constexpr std::size_t kPendingLimit = 64 * 1024;

    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // path = folder + the executable's file name without its extension + ".log" (the executable
    // /usr/games/play.exe with the folder /data/ logs to /data/play.log). Without an executable name the path
    // stays empty and nothing is written. A new path closes the file open at the old one; the next write
    // creates the new one. Crash reports go to this file from now on.
    void setPath(const std::string& folder, const std::string& executable);
    const std::string& getPath() const { return m_path; }
    // The clock of the header's date and time.
    void setUtcSource(UtcSource source);

    // Writes the text as it is, creating the file first when it is not open. Before the path is set the text
    // is kept (up to kPendingLimit bytes, the rest dropped) and written after the header; with a path but no
    // file it is dropped. The caller serialises writes.
    void write(const char* text, std::size_t length);

    bool isOpen() const { return m_file.isOpen(); }
    // The open file's descriptor, or -1; the crash handler writes its report through it.
    int descriptor() const { return m_file.descriptor(); }

private:
    // Tried once: a log that cannot be created stays closed for the rest of the run, after one line on
    // standard error that names its folder and the reason.
    void create();
    void put(const std::string& text);

    bool m_attempted = false;
    std::string m_path;
    // Text from before the path was set, written once the file is created.
    std::string m_pending;
    plat::File m_file;
    UtcSource m_utc;
};

} // namespace dxdriver
