// Entry streams: every read seeks the pooled file first, since other entries may share nothing
// but the file handle's owner, never its position.
#include "engine/ArchiveInputStream.h"

#include "engine/Engine.h"
#include "engine/Exception.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>

namespace engine {

ArchiveInputStream::ArchiveInputStream(Ref<RandomAccessInputStream> file, const ArchiveToc::Entry& entry, bool verify,
                                       std::string name, std::string archivePath)
    : m_file(std::move(file)), m_start(entry.dataOffset),
      m_end(static_cast<uint64_t>(entry.dataOffset) + entry.dataSize), m_position(m_start), m_verifying(verify),
      m_expectedDigest(entry.dataDigest), m_name(std::move(name)), m_archivePath(std::move(archivePath)) {}

ArchiveInputStream::~ArchiveInputStream() {
    // Closing reads the file; a failure there must not end the process from a destructor.
    try {
        close();
    } catch (const std::exception& e) {
        if (gEngine) {
            gEngine->logPrintf("Closing archive entry %s failed: %s\n", m_name.c_str(), e.what());
        }
    }
}

int ArchiveInputStream::readWindow(void* buffer, unsigned count) {
    if (m_position >= m_end || m_position > static_cast<uint64_t>(INT_MAX)) {
        return 0;
    }
    const auto want = static_cast<unsigned>(std::min<uint64_t>({count, m_end - m_position, INT_MAX}));
    if (want == 0 || !m_file->seek(static_cast<int>(m_position), kSeekSet)) {
        return 0;
    }
    // A file stream may deliver less than asked before its end.
    unsigned got = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (got < want) {
        const int n = m_file->read(bytes + got, want - got);
        if (n <= 0) {
            break;
        }
        got += std::min(static_cast<unsigned>(n), want - got);
    }
    if (m_verifying) {
        m_digest.update(buffer, got);
    }
    m_position += got;
    return static_cast<int>(got);
}

int ArchiveInputStream::read(void* buffer, unsigned count) {
    if (!m_file) {
        throw Exception("Attempt to read from closed stream\n");
    }
    return readWindow(buffer, count);
}

void ArchiveInputStream::close() {
    if (!m_file) {
        return;
    }
    if (m_verifying) {
        std::array<char, 4096> rest;
        while (readWindow(rest.data(), static_cast<unsigned>(rest.size())) > 0) {
        }
        // A file that ended early leaves the digest short, so it cannot match.
        if (m_digest.finish() != m_expectedDigest && gEngine) {
            gEngine->logPrintf("Invalid Archive Detected!\n");
            gEngine->logPrintf("Entry %s of %s does not match its digest.\n", m_name.c_str(), m_archivePath.c_str());
        }
        m_verifying = false;
    }
    m_file.reset();
}

bool ArchiveInputStream::seek(int offset, int whence) {
    uint64_t base = 0;
    switch (whence) {
    case kSeekSet:
        base = m_start;
        break;
    case kSeekCur:
        base = m_position;
        break;
    case kSeekEnd:
        base = m_end;
        break;
    default:
        return false;
    }
    const int64_t target = static_cast<int64_t>(base) + offset;
    // tell must be able to report the new position.
    if (target < static_cast<int64_t>(m_start) || target - static_cast<int64_t>(m_start) > INT_MAX) {
        return false;
    }
    m_position = static_cast<uint64_t>(target);
    m_verifying = false;
    return true;
}

int ArchiveInputStream::tell() {
    return static_cast<int>(m_position - m_start);
}

} // namespace engine
