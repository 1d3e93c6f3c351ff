// Reading and validating a SAF table of contents. Every count and length is checked against the
// bytes left in the file before it is trusted, so a damaged TOC is refused without a large
// allocation or a long loop.
#include "engine/ArchiveToc.h"

#include "engine/Engine.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace engine {

namespace {

// An entry's fixed fields: dataOffset, dataSize, dataDigest and nameLength.
constexpr uint64_t kEntryFixedSize = 4 + 4 + 16 + 2;

// Reads the TOC's fields in file order through a buffer, so a TOC of many entries costs a few
// large reads of the archive file rather than five small ones per entry.
class TocReader {
public:
    TocReader(InputStream& stream, uint64_t offset, uint64_t fileSize)
        : m_stream(stream), m_offset(offset), m_fileSize(fileSize) {}

    uint64_t offset() const { return m_offset; }
    uint64_t remaining() const { return m_fileSize - m_offset; }

    // Exactly size bytes, or false when the file ends first.
    bool take(void* out, size_t size) {
        auto* dest = static_cast<uint8_t*>(out);
        while (size > 0) {
            if (m_pos == m_end && !refill()) {
                return false;
            }
            const size_t n = std::min(size, m_end - m_pos);
            std::memcpy(dest, m_buffer.data() + m_pos, n);
            m_pos += n;
            m_offset += n;
            dest += n;
            size -= n;
        }
        return true;
    }

    // As take, and adds the bytes to digest.
    bool takeDigested(void* out, size_t size, Md5& digest) {
        if (!take(out, size)) {
            return false;
        }
        digest.update(out, size);
        return true;
    }

    bool takeUInt16(uint16_t& value, Md5& digest) {
        uint8_t bytes[2];
        if (!takeDigested(bytes, sizeof bytes, digest)) {
            return false;
        }
        value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    }

    bool takeUInt32(uint32_t& value, Md5* digest) {
        uint8_t bytes[4];
        if (!(digest ? takeDigested(bytes, sizeof bytes, *digest) : take(bytes, sizeof bytes))) {
            return false;
        }
        value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        return true;
    }

private:
    bool refill() {
        // Never ask past the end of the file: what lies beyond is not the TOC's.
        const uint64_t unbuffered = remaining();
        const unsigned want = static_cast<unsigned>(std::min<uint64_t>(m_buffer.size(), unbuffered));
        if (want == 0) {
            return false;
        }
        const int got = m_stream.read(m_buffer.data(), want);
        if (got <= 0) {
            return false;
        }
        m_pos = 0;
        m_end = std::min(static_cast<size_t>(got), static_cast<size_t>(want));
        return true;
    }

    InputStream& m_stream;
    uint64_t m_offset;
    uint64_t m_fileSize;
    std::array<uint8_t, 4096> m_buffer{};
    size_t m_pos = 0;
    size_t m_end = 0;
};

} // namespace

std::string ArchiveToc::lowerName(const std::string& name) {
    return asciiToLower(name);
}

const ArchiveToc::Entry* ArchiveToc::find(const std::string& name) const {
    const auto it = m_entries.find(lowerName(name));
    return it == m_entries.end() ? nullptr : &it->second;
}

bool ArchiveToc::read(InputStream& stream, uint64_t tocOffset, uint64_t fileSize, const std::string& archivePath) {
    m_entries.clear();
    if (!readFields(stream, tocOffset, fileSize, archivePath)) {
        m_entries.clear();
        return false;
    }
    return true;
}

bool ArchiveToc::readFields(InputStream& stream, uint64_t tocOffset, uint64_t fileSize,
                            const std::string& archivePath) {
    const char* path = archivePath.c_str();
    TocReader in(stream, tocOffset, fileSize);

    uint8_t versions[4];
    if (!in.take(versions, sizeof versions)) {
        gEngine->logPrintf("Archive TOC of %s ends at offset %llu, inside its header.\n", path,
                           static_cast<unsigned long long>(in.offset()));
        return false;
    }
    const unsigned major = versions[0] | versions[1] << 8;
    const unsigned minor = versions[2] | versions[3] << 8;
    if (major != 1 || minor != 0) {
        gEngine->logPrintf("Archive TOC has wrong version number\n");
        gEngine->logPrintf("Archive TOC of %s at offset %llu has version %u.%u; only 1.0 is read.\n", path,
                           static_cast<unsigned long long>(tocOffset), major, minor);
        return false;
    }

    Md5 digest;
    uint32_t count = 0;
    if (!in.take(m_storedDigest.data(), m_storedDigest.size()) || !in.takeUInt32(count, &digest)) {
        gEngine->logPrintf("Archive TOC of %s ends at offset %llu, inside its header.\n", path,
                           static_cast<unsigned long long>(in.offset()));
        return false;
    }
    if (count == 0) {
        gEngine->logPrintf("Archive TOC contains no entries.\n");
        gEngine->logPrintf("Archive TOC of %s at offset %llu lists no entries.\n", path,
                           static_cast<unsigned long long>(tocOffset));
        return false;
    }
    // The smallest entry has a name field of one zero byte.
    if (static_cast<uint64_t>(count) * (kEntryFixedSize + 1) > in.remaining()) {
        gEngine->logPrintf(
            "Archive TOC of %s claims %u entries, more than the %llu bytes after offset %llu can hold.\n", path, count,
            static_cast<unsigned long long>(in.remaining()), static_cast<unsigned long long>(in.offset()));
        return false;
    }

    // The first entry whose data lies outside the file; reported only once the digest shows
    // the TOC is the one that was written.
    std::optional<Entry> outside;
    std::string outsideName;

    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entryOffset = in.offset();
        Entry entry;
        uint16_t nameLength = 0;
        if (!in.takeUInt32(entry.dataOffset, &digest) || !in.takeUInt32(entry.dataSize, &digest) ||
            !in.takeDigested(entry.dataDigest.data(), entry.dataDigest.size(), digest) ||
            !in.takeUInt16(nameLength, digest)) {
            gEngine->logPrintf("Archive TOC of %s ends inside entry %u at offset %llu.\n", path, i,
                               static_cast<unsigned long long>(entryOffset));
            return false;
        }
        if (nameLength == 0 || nameLength > kMaxNameField) {
            gEngine->logPrintf("Archive TOC of %s: entry %u at offset %llu has a name field of %u bytes; 1 to %u are "
                               "allowed.\n",
                               path, i, static_cast<unsigned long long>(entryOffset), nameLength, kMaxNameField);
            return false;
        }
        std::array<char, kMaxNameField> field;
        if (!in.takeDigested(field.data(), nameLength, digest)) {
            gEngine->logPrintf("Archive TOC of %s ends inside entry %u at offset %llu.\n", path, i,
                               static_cast<unsigned long long>(entryOffset));
            return false;
        }
        const void* zero = std::memchr(field.data(), '\0', nameLength);
        if (!zero) {
            gEngine->logPrintf("Archive TOC of %s: the name of entry %u at offset %llu has no terminating zero.\n",
                               path, i, static_cast<unsigned long long>(entryOffset));
            return false;
        }
        const std::string name(field.data(), static_cast<const char*>(zero) - field.data());
        // The first of two entries with the same lower-cased name is the one used.
        const bool added = m_entries.try_emplace(lowerName(name), entry).second;
        if (added && !outside && static_cast<uint64_t>(entry.dataOffset) + entry.dataSize > fileSize) {
            outside = entry;
            outsideName = name;
        }
    }

    if (digest.finish() != m_storedDigest) {
        gEngine->logPrintf("Archive TOC validation failed.\n");
        gEngine->logPrintf("Archive TOC of %s at offset %llu does not match its digest.\n", path,
                           static_cast<unsigned long long>(tocOffset));
        return false;
    }
    if (outside) {
        gEngine->logPrintf("Archive TOC of %s: entry \"%s\" (offset %u, size %u) lies beyond the end of the file "
                           "(%llu bytes).\n",
                           path, outsideName.c_str(), outside->dataOffset, outside->dataSize,
                           static_cast<unsigned long long>(fileSize));
        return false;
    }
    return true;
}

} // namespace engine
