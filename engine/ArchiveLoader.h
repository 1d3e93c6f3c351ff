// An open SAF archive: its validated TOC and the pool of file streams on the archive file from
// which entry streams are served, on any thread.
#pragma once

#include "engine/ArchiveToc.h"
#include "engine/InputStream.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class ArchiveInputStream;

class ArchiveLoader : public Object {
public:
    static constexpr uint32_t kMagic = 0x53414646; // "FFAS" read little-endian

    // Reads the header and the TOC of the archive at path; false, with the reason logged, when
    // the archive cannot be used. Re-opening a loader whose entry streams are still open is a
    // fatal error.
    bool open(const std::string& path);

    // A new entry stream (count 0) on the named entry, matched without regard to ASCII case;
    // null, with the reason logged, when there is no such entry or no file stream to serve it.
    // With verify on, the entry's digest is checked when it has been read from start to end.
    ArchiveInputStream* openEntry(const std::string& name, bool verify);

    // Null until open has succeeded.
    ArchiveToc* getToc() const { return m_toc.get(); }
    const std::string& getPath() const { return m_path; }
    size_t getPoolSize() const;

private:
    // A pooled stream that no entry stream holds, or a newly opened one; null when the archive
    // file cannot be opened. Holding the returned reference keeps the stream busy.
    Ref<RandomAccessInputStream> acquireStream();

    std::string m_path;
    Ref<ArchiveToc> m_toc;
    uint32_t m_tocOffset = 0;
    mutable std::mutex m_poolLock;
    std::vector<Ref<RandomAccessInputStream>> m_pool;
};

} // namespace engine
