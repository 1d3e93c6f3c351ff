// Laying out SAF archives byte by byte, little-endian, exactly as the reader expects them.
#include "devtools/saf/SafWriter.h"

#include "engine/Text.h"

#include <climits>
#include <stdexcept>

namespace saf {

namespace {

// Low byte first: 0x0102 appends 02 then 01.
void putUInt16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void putUInt32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Appends the digest's bytes in stored order, with no byte reordering.
void putDigest(std::string& out, const engine::Md5Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

} // namespace

// All checks run before anything is stored, so a call that throws leaves m_files unchanged.
void SafWriter::add(const std::string& name, std::string bytes) {
    if (name.empty() || name.find('\0') != std::string::npos) {
        throw std::runtime_error("archive entry names must be non-empty and hold no zero byte");
    }
    // The game reads "\" as "/", so such a file would be found under another name, or not at all.
    if (name.find('\\') != std::string::npos) {
        throw std::runtime_error("archive entry name holds \"\\\": " + name);
    }
    // The stored field includes the terminating zero, so the longest accepted name is
    // kMaxNameField - 1 bytes.
    if (name.size() + 1 > engine::ArchiveToc::kMaxNameField) {
        throw std::runtime_error("archive entry name longer than " +
                                 std::to_string(engine::ArchiveToc::kMaxNameField - 1) + " bytes: " + name);
    }
    // Each new name is compared with every earlier one, ignoring case, so "A.txt" after "a.txt" is
    // refused and both names appear in the message.
    const std::string lower = engine::asciiToLower(name);
    for (const File& file : m_files) {
        if (engine::asciiToLower(file.name) == lower) {
            throw std::runtime_error("archive entry names differ only in letter case: " + file.name + " and " + name);
        }
    }
    m_files.push_back({name, std::move(bytes)});
}

ArchiveImage SafWriter::image() const {
    if (m_files.empty()) {
        throw std::runtime_error("no files to pack: the game cannot read an archive without entries");
    }
    ArchiveImage image;
    for (const File& file : m_files) {
        // The reader's streams count positions in int, so the whole file stays below 2 GiB;
        // the TOC's own size is checked with the rest below.
        const uint64_t offset = kHeaderSize + image.data.size();
        // The first file sits at offset 12, right after the header; each later file follows the
        // previous one's bytes.
        if (offset + file.bytes.size() > INT_MAX) {
            throw std::runtime_error("archive would exceed 2 GiB at " + file.name);
        }
        TocEntry entry;
        // Both values fit in 32 bits because the check above keeps them under INT_MAX.
        entry.dataOffset = static_cast<uint32_t>(offset);
        entry.dataSize = static_cast<uint32_t>(file.bytes.size());
        entry.dataDigest = engine::Md5::digest(file.bytes.data(), file.bytes.size());
        entry.nameField = file.name + '\0';
        image.data += file.bytes;
        image.entries.push_back(std::move(entry));
    }
    // The TOC header is 24 bytes: two 16-bit versions, a 16-byte digest and a 32-bit count. Each
    // entry adds 26 bytes (offset, size, digest and name length) plus its name field, so "a.txt"
    // costs 26 + 6 = 32.
    uint64_t tocSize = 24;
    for (const TocEntry& entry : image.entries) {
        tocSize += 26 + entry.nameField.size();
    }
    if (kHeaderSize + image.data.size() + tocSize > INT_MAX) {
        throw std::runtime_error("archive would exceed 2 GiB");
    }
    return image;
}

// Each optional field left empty falls back to the value consistent with the image, so an
// untouched image lays out as an archive whose fields agree.
std::string SafWriter::layOut(const ArchiveImage& image) {
    std::string out;
    putUInt32(out, image.magic);
    putUInt16(out, image.versionMajor);
    putUInt16(out, image.versionMinor);
    // The default is 12 plus the data size, the same base image() used for the entry offsets.
    putUInt32(out, image.tocOffset.value_or(static_cast<uint32_t>(kHeaderSize + image.data.size())));
    out += image.data;

    // The digest covers everything after it: the count and the entries.
    std::string covered;
    // The TOC body is built apart from the output because its digest has to be written before it.
    putUInt32(covered, image.count.value_or(static_cast<uint32_t>(image.entries.size())));
    for (const TocEntry& entry : image.entries) {
        putUInt32(covered, entry.dataOffset);
        putUInt32(covered, entry.dataSize);
        putDigest(covered, entry.dataDigest);
        putUInt16(covered, entry.nameLength.value_or(static_cast<uint16_t>(entry.nameField.size())));
        covered += entry.nameField;
    }
    putUInt16(out, image.tocVersionMajor);
    putUInt16(out, image.tocVersionMinor);
    putDigest(out, image.tocDigest.value_or(engine::Md5::digest(covered.data(), covered.size())));
    out += covered;
    return out;
}

} // namespace saf
