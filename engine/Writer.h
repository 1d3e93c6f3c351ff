// Byte writers for the files the game writes.
#pragma once

#include "engine/Interface.h"
#include "engine/Object.h"

#include <cstdio>
#include <string>

namespace engine {

class Writer : public virtual Interface {
public:
    virtual void close() = 0;
    // Returns how many bytes were written.
    virtual int write(const void* data, unsigned count) = 0;
    virtual void flush() = 0;
};

// A file created or truncated for reading and writing, without text-mode translation.
class FileWriter : public Object, public Writer {
public:
    // Throws engine::Exception "Unable to open file", then the path and the reason, when the
    // file cannot be opened. flush() and close() throw "Unable to write file" the same way when
    // the data cannot be written, as on a full disk; the destructor closes silently.
    explicit FileWriter(const std::string& path);
    ~FileWriter() override;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void close() override;
    int write(const void* data, unsigned count) override;
    void flush() override;

private:
    std::string m_path;
    std::FILE* m_file;
};

} // namespace engine
