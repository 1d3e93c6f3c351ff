// The file writer on the C library's streams.
#include "engine/Writer.h"

#include "engine/Exception.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

// The first line is what callers have always matched; the second says which file and why.
Exception fileError(const char* what, const std::string& path, int error) {
    return Exception(std::string(what) + "\n" + path + ": " + std::strerror(error));
}

} // namespace

FileWriter::FileWriter(const std::string& path) : m_path(path), m_file(std::fopen(path.c_str(), "w+b")) {
    if (!m_file) {
        throw fileError("Unable to open file", m_path, errno);
    }
}

FileWriter::~FileWriter() {
    // Nothing can be reported from here; a caller that cares closes explicitly.
    if (m_file) {
        std::fclose(m_file);
    }
}

void FileWriter::close() {
    if (m_file && std::fclose(std::exchange(m_file, nullptr)) != 0) {
        throw fileError("Unable to write file", m_path, errno);
    }
}

int FileWriter::write(const void* data, unsigned count) {
    return m_file ? static_cast<int>(std::fwrite(data, 1, count, m_file)) : 0;
}

void FileWriter::flush() {
    if (m_file && std::fflush(m_file) != 0) {
        throw fileError("Unable to write file", m_path, errno);
    }
}

} // namespace engine
