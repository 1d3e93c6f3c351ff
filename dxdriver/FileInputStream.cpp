// File streams over plat::File.
#include "dxdriver/FileInputStream.h"

#include "engine/IOException.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace dxdriver {

FileInputStream::FileInputStream(plat::File file, std::string path)
    : m_file(std::move(file)), m_path(std::move(path)) {}

int FileInputStream::read(void* buffer, unsigned count) {
    if (!m_file.isOpen() || count == 0) {
        return 0;
    }
    const std::int64_t got = m_file.read(buffer, std::min<unsigned>(count, INT_MAX));
    if (got < 0) {
        throw engine::IOException(m_file.errorCode(),
                                  "Failed to read file: \"" + m_path + "\" (" + m_file.errorText() + ")");
    }
    return static_cast<int>(got);
}

void FileInputStream::close() {
    closeFile();
}

bool FileInputStream::closeFile() {
    return m_file.close();
}

bool FileInputStream::seek(int offset, int whence) {
    if (!m_file.isOpen()) {
        return false;
    }
    switch (whence) {
    case engine::kSeekSet:
        return m_file.seek(offset, plat::File::Whence::Start);
    case engine::kSeekCur:
        return m_file.seek(offset, plat::File::Whence::Current);
    case engine::kSeekEnd:
        return m_file.seek(offset, plat::File::Whence::End);
    default:
        return false;
    }
}

int FileInputStream::tell() {
    const std::int64_t position = m_file.isOpen() ? m_file.tell() : -1;
    return position >= 0 && position <= INT_MAX ? static_cast<int>(position) : -1;
}

} // namespace dxdriver
