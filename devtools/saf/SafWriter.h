// Builds SAF archives: the developer tool packs folders with it, and tests build fixtures with
// it, damaged ones included, by altering the stored fields before they are laid out.
#pragma once

#include "engine/ArchiveLoader.h"
#include "engine/ArchiveToc.h"
#include "engine/Md5.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace saf {

inline constexpr size_t kHeaderSize = 12;

// One TOC entry as stored.
struct TocEntry {
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    engine::Md5Digest dataDigest{};
    std::string nameField;              // the stored bytes, terminating zero included
    std::optional<uint16_t> nameLength; // the stored length when it differs from nameField's
};

// An archive as its stored fields. Fields left empty take the values that make them agree with
// the rest; set them to build an archive that disagrees with itself.
struct ArchiveImage {
    uint32_t magic = engine::ArchiveLoader::kMagic;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;
    std::optional<uint32_t> tocOffset; // default: right after data
    std::string data;                  // every byte between the header and the TOC
    uint16_t tocVersionMajor = 1;
    uint16_t tocVersionMinor = 0;
    std::optional<engine::Md5Digest> tocDigest; // default: the digest of the stored TOC bytes
    std::optional<uint32_t> count;              // default: the number of entries
    std::vector<TocEntry> entries;
};

class SafWriter {
public:
    // Adds a file under name ("/" between folders). Throws std::runtime_error for a name the
    // reader could not find again: empty, holding a zero byte or "\", too long, or equal to an
    // earlier one without regard to letter case.
    void add(const std::string& name, std::string bytes);

    // The files' bytes in the order added, then the TOC. Throws std::runtime_error when no file
    // was added (the reader refuses an empty TOC) or the archive would be too large for the
    // reader to address.
    ArchiveImage image() const;
    std::string build() const { return layOut(image()); }

    static std::string layOut(const ArchiveImage& image);

private:
    struct File {
        std::string name;
        std::string bytes;
    };
    std::vector<File> m_files;
};

} // namespace saf
