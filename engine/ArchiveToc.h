// The table of contents of a SAF archive: each entry's place, size and digest by lower-cased name,
// read and validated against the TOC's own digest.
#pragma once

#include "engine/InputStream.h"
#include "engine/Md5.h"
#include "engine/Object.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class ArchiveToc : public Object {
public:
    struct Entry {
        uint32_t dataOffset = 0;
        uint32_t dataSize = 0;
        Md5Digest dataDigest{};
    };

    // The longest name field an entry may have, its terminating zero included.
    static constexpr uint32_t kMaxNameField = 260;

    // Reads the TOC from stream, which stands at tocOffset of the archive file archivePath of
    // fileSize bytes. False, with the reason logged, when the TOC is unreadable or fails its
    // digest; a refused TOC leaves no entries.
    bool read(InputStream& stream, uint64_t tocOffset, uint64_t fileSize, const std::string& archivePath);

    // Names are matched without regard to ASCII letter case.
    const Entry* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }

    const Md5Digest& getStoredDigest() const { return m_storedDigest; }
    // By lower-cased name.
    const std::unordered_map<std::string, Entry>& getEntries() const { return m_entries; }

    // Lower-cases A to Z only, as the C locale does: names with other bytes keep them.
    static std::string lowerName(const std::string& name);

private:
    bool readFields(InputStream& stream, uint64_t tocOffset, uint64_t fileSize, const std::string& archivePath);

    Md5Digest m_storedDigest{};
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace engine
