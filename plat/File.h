// One open regular file: read, written, positioned and closed, with the system's reason kept on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class File {
public:
    enum class Whence { Start, Current, End };
    // Whether a symbolic link as the path's last component is followed or refused.
    enum class Links { Follow, Refuse };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading; folders, pipes and devices are refused.
    bool openRead(const std::string& path, Links links = Links::Follow);
    // Creates the file, or empties an existing regular file, for reading and writing; a new file gets mode
    // 0600 (only its owner reads the log, registry and captures).
    bool create(const std::string& path, Links links = Links::Follow);
    // Creates a new file (mode 0600) for reading and writing; fails when anything, a link included, is there.
    bool createNew(const std::string& path);

    bool isOpen() const { return m_fd >= 0; }
    // Bytes read; fewer than count only at the end of the file; -1 on an error.
    std::int64_t read(void* buffer, std::size_t count);
    // Writes all of data; false on an error, after which part of it may have been written.
    bool write(const void* data, std::size_t count);
    bool seek(std::int64_t offset, Whence whence);
    // The position, or -1.
    std::int64_t tell();
    // The file's size, or -1.
    std::int64_t size();
    // Writes what the system holds of the file through to the disk; false when no file is open or it cannot.
    bool sync();
    // False when no file was open or the system reported an error on closing (data may be lost).
    bool close();

    // The open descriptor, or -1; the crash handler writes the log through it.
    int descriptor() const { return m_fd; }
    // The system's text and errno value for the last failure.
    const std::string& errorText() const { return m_error; }
    int errorCode() const { return m_errorCode; }

private:
    bool open(const std::string& path, int flags, Links links);
    bool fail(int code);
    void setError(int code);

    int m_fd = -1;
    std::string m_error;
    int m_errorCode = 0;
};

} // namespace plat
