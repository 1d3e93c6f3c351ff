// Opening a SAF archive: header, TOC, and the pool of file streams shared by its entry streams.
#include "engine/ArchiveLoader.h"

#include "engine/ArchiveInputStream.h"
#include "engine/BinaryRead.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"

#include <climits>

namespace engine {

size_t ArchiveLoader::getPoolSize() const {
    std::lock_guard<std::mutex> lock(m_poolLock);
    return m_pool.size();
}

Ref<RandomAccessInputStream> ArchiveLoader::acquireStream() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    // A count of 1 means only the pool holds the stream. Counts rise only here, under the lock,
    // so a free stream cannot be taken twice.
    for (const Ref<RandomAccessInputStream>& stream : m_pool) {
        if (stream->getRefCount() == 1) {
            return stream;
        }
    }
    const Ref<InputStream> opened(gEngine->nativeOpenFile(m_path));
    Ref<RandomAccessInputStream> stream(dynamic_cast<RandomAccessInputStream*>(opened.get()));
    if (!stream) {
        if (opened) {
            gEngine->logPrintf("Archive file %s cannot be read at random.\n", m_path.c_str());
        }
        return nullptr;
    }
    m_pool.push_back(stream);
    gEngine->logPrintf("MADE NEW STREAM FOR \"%s\", stream pool size %d\n", m_path.c_str(),
                       static_cast<int>(m_pool.size()));
    return stream;
}

bool ArchiveLoader::open(const std::string& path) {
    if (m_toc || getPoolSize() != 0) {
        m_toc.reset();
        std::lock_guard<std::mutex> lock(m_poolLock);
        for (const Ref<RandomAccessInputStream>& stream : m_pool) {
            if (stream->getRefCount() != 1) {
                fatalErrorf("CLOSING ARCHIVE WHILE IT HAS OPEN STREAMS!!!!\n");
            }
        }
        m_pool.clear();
    }

    m_path = path;
    Ref<RandomAccessInputStream> stream = acquireStream();
    if (!stream) {
        gEngine->logPrintf("Unable to open archive file %s.\n", m_path.c_str());
        return false;
    }
    uint32_t magic = 0;
    uint32_t version = 0;
    if (!stream->seek(0, kSeekSet) || !readUInt32(*stream, magic) || magic != kMagic) {
        gEngine->logPrintf("Archive file has invalid magic number.  %s\n", m_path.c_str());
        return false;
    }
    // Major version in the low half, minor in the high half: 1.0 reads as 1.
    if (!readUInt32(*stream, version) || version != 1) {
        gEngine->logPrintf("Archive file has invalid version number. %s\n", m_path.c_str());
        return false;
    }
    if (!readUInt32(*stream, m_tocOffset)) {
        gEngine->logPrintf("Archive file %s ends inside its header.\n", m_path.c_str());
        return false;
    }

    // Every place the TOC names is checked against the file's size. Streams count positions in
    // int, so a larger file could not be addressed anyway.
    int fileSize = -1;
    if (stream->seek(0, kSeekEnd)) {
        fileSize = stream->tell();
    }
    if (fileSize < 0 || m_tocOffset > static_cast<uint32_t>(fileSize) ||
        !stream->seek(static_cast<int>(m_tocOffset), kSeekSet)) {
        gEngine->logPrintf("Unable to access Archive TOC.\n");
        if (fileSize < 0) {
            gEngine->logPrintf("Archive file %s: its size cannot be found.\n", m_path.c_str());
        } else {
            gEngine->logPrintf("Archive TOC of %s at offset %u cannot be reached in the file of %d bytes.\n",
                               m_path.c_str(), m_tocOffset, fileSize);
        }
        return false;
    }
    Ref<ArchiveToc> toc(new ArchiveToc());
    if (!toc->read(*stream, m_tocOffset, static_cast<uint64_t>(fileSize), m_path)) {
        gEngine->logPrintf("Unable to read Archive TOC.\n");
        return false;
    }
    m_toc = toc;
    return true;
}

ArchiveInputStream* ArchiveLoader::openEntry(const std::string& name, bool verify) {
    const ArchiveToc::Entry* entry = m_toc ? m_toc->find(name) : nullptr;
    if (!entry) {
        gEngine->logPrintf("%s not found in Archive.\n", name.c_str());
        return nullptr;
    }
    Ref<RandomAccessInputStream> file = acquireStream();
    if (!file) {
        gEngine->logPrintf("Unable to open archive file %s for entry %s.\n", m_path.c_str(), name.c_str());
        return nullptr;
    }
    return new ArchiveInputStream(std::move(file), *entry, verify, name, m_path);
}

} // namespace engine
