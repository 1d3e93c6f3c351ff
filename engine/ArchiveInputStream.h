// One entry of a SAF archive as a random-access stream: a window on the archive file, read
// through a pooled file stream, whose digest is checked when it is read from start to end.
#pragma once

#include "engine/ArchiveToc.h"
#include "engine/InputStream.h"
#include "engine/Md5.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>

namespace engine {

class ArchiveInputStream : public RandomAccessInputStream {
public:
    // Holds file until closed. The entry must lie within the file, as a validated TOC ensures.
    ArchiveInputStream(Ref<RandomAccessInputStream> file, const ArchiveToc::Entry& entry, bool verify, std::string name,
                       std::string archivePath);
    ~ArchiveInputStream() override;

    // Throws engine::Exception once the stream is closed.
    int read(void* buffer, unsigned count) override;
    // While verifying, reads the rest of the entry and logs a digest that does not match.
    void close() override;
    // Any seek, even to the current position, ends the digest check: the bytes delivered are no
    // longer the entry read once from its start. A target past the end is accepted; reads there
    // give 0.
    bool seek(int offset, int whence) override;
    int tell() override;

private:
    int readWindow(void* buffer, unsigned count);

    Ref<RandomAccessInputStream> m_file;
    uint64_t m_start;
    uint64_t m_end;
    uint64_t m_position;
    bool m_verifying;
    Md5 m_digest;
    Md5Digest m_expectedDigest;
    std::string m_name;
    std::string m_archivePath;
};

} // namespace engine
