// The file writer on the C library's streams.
#include "engine/Writer.h"

#include "engine/Exception.h"

namespace engine {

FileWriter::FileWriter(const std::string& path) : m_file(std::fopen(path.c_str(), "w+b")) {
    if (!m_file) {
        throw Exception("Unable to open file");
    }
}

FileWriter::~FileWriter() {
    close();
}

void FileWriter::close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int FileWriter::write(const void* data, unsigned count) {
    return m_file ? static_cast<int>(std::fwrite(data, 1, count, m_file)) : 0;
}

void FileWriter::flush() {
    if (m_file) {
        std::fflush(m_file);
    }
}

} // namespace engine
