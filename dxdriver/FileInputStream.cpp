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
    // Clamps the request to INT_MAX so that the byte count fits the int this method returns.
    const std::int64_t got = m_file.read(buffer, std::min<unsigned>(count, INT_MAX));
    if (got < 0) {
        // After a failed read the file's position is unknown, so the next absolute seek has to
        // make the system call.
        m_position = -1;
        throw engine::IOException(m_file.errorCode(),
                                  "Failed to read file: \"" + m_path + "\" (" + m_file.errorText() + ")");
    }
    // The position stays unknown after a relative or end seek, until an absolute seek fixes it
    // again.
    if (m_position >= 0) {
        m_position += got;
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
    // If the last read ended at 4096, seek(4096, kSeekSet) returns true without calling the
    // system.
    if (whence == engine::kSeekSet && offset >= 0 && offset == m_position) {
        return true;
    }
    bool done = false;
    switch (whence) {
    case engine::kSeekSet:
        done = m_file.seek(offset, plat::File::Whence::Start);
        break;
    case engine::kSeekCur:
        done = m_file.seek(offset, plat::File::Whence::Current);
        break;
    case engine::kSeekEnd:
        done = m_file.seek(offset, plat::File::Whence::End);
        break;
    default:
        return false;
    }
    // Only a successful seek from the start gives a known position.
    m_position = done && whence == engine::kSeekSet ? offset : -1;
    return done;
}

int FileInputStream::tell() {
    const std::int64_t position = m_file.isOpen() ? m_file.tell() : -1;
    // A position of three gigabytes gives -1.
    return position >= 0 && position <= INT_MAX ? static_cast<int>(position) : -1;
}

} // namespace dxdriver
