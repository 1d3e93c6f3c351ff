// saf: packs a folder into a SAF archive, lists an archive's TOC, and verifies its digests.
// It reads archives on its own, strictly, so it can show every entry in stored order with the
// name as written, including entries the game would shadow or refuse.
#include "devtools/saf/SafWriter.h"
#include "engine/Md5.h"
#include "engine/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ListedEntry {
    uint64_t tocPosition = 0;
    saf::TocEntry entry;
    std::string name;
};

struct ParsedArchive {
    uint32_t tocOffset = 0;
    engine::Md5Digest storedDigest{};
    bool tocDigestMatches = false;
    // Where the TOC ends; the game reads nothing after it.
    uint64_t tocEnd = 0;
    std::vector<ListedEntry> entries;
};

class Cursor {
public:
    Cursor(const std::string& bytes, uint64_t position) : m_bytes(bytes), m_position(position) {}

    uint64_t position() const { return m_position; }
    bool take(void* out, uint64_t size) {
        if (m_position > m_bytes.size() || size > m_bytes.size() - m_position) {
            return false;
        }
        std::memcpy(out, m_bytes.data() + m_position, size);
        m_position += size;
        return true;
    }
    bool takeUInt16(uint16_t& value) {
        unsigned char b[2];
        if (!take(b, 2)) {
            return false;
        }
        value = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool takeUInt32(uint32_t& value) {
        unsigned char b[4];
        if (!take(b, 4)) {
            return false;
        }
        value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                static_cast<uint32_t>(b[3]) << 24;
        return true;
    }

private:
    const std::string& m_bytes;
    uint64_t m_position;
};

std::string hex(const engine::Md5Digest& digest) {
    std::string text;
    for (uint8_t b : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// A name as it may be shown on a terminal: control bytes and "\" as escapes, so a name can neither
// move the cursor nor pass for another.
std::string printable(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

// Why the game could not take name as a resource inside its folder: empty, absolute, or with a ".."
// component ("\" counts as "/" there); empty when it could.
std::string nameProblem(const std::string& name) {
    if (name.empty()) {
        return "EMPTY NAME";
    }
    if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) {
        return "ABSOLUTE NAME";
    }
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return "\"..\" IN NAME";
        }
        start = end + 1;
    }
    return {};
}

enum class Links { Follow, Refuse };

// The whole of a regular file; false with the reason, naming the file, in error. With Links::Refuse a
// symbolic link at path is not followed, so a file swapped for one after the folder was listed is not
// read through it.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error, Links links = Links::Follow) {
    // Non-blocking, so a pipe at the path cannot hang the open; the mode check refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

// Parses the header and TOC; false with error set when the archive's structure is unusable.
bool parseArchive(const std::string& bytes, ParsedArchive& out, std::string& error) {
    Cursor header(bytes, 0);
    uint32_t magic = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    if (!header.takeUInt32(magic) || magic != engine::ArchiveLoader::kMagic) {
        error = "not a SAF archive (no FFAS magic)";
        return false;
    }
    if (!header.takeUInt16(major) || !header.takeUInt16(minor) || major != 1 || minor != 0) {
        error = "unsupported format version " + std::to_string(major) + "." + std::to_string(minor);
        return false;
    }
    if (!header.takeUInt32(out.tocOffset)) {
        error = "file ends inside the header";
        return false;
    }
    Cursor toc(bytes, out.tocOffset);
    uint16_t tocMajor = 0;
    uint16_t tocMinor = 0;
    uint32_t count = 0;
    if (!toc.takeUInt16(tocMajor) || !toc.takeUInt16(tocMinor) ||
        !toc.take(out.storedDigest.data(), out.storedDigest.size())) {
        error = "TOC offset " + std::to_string(out.tocOffset) + " lies past the end of the file";
        return false;
    }
    if (tocMajor != 1 || tocMinor != 0) {
        error = "unsupported TOC version " + std::to_string(tocMajor) + "." + std::to_string(tocMinor);
        return false;
    }
    const uint64_t coveredStart = toc.position();
    if (!toc.takeUInt32(count) || count == 0) {
        error = "TOC holds no entries";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ListedEntry listed;
        listed.tocPosition = toc.position();
        saf::TocEntry& entry = listed.entry;
        uint16_t nameLength = 0;
        if (!toc.takeUInt32(entry.dataOffset) || !toc.takeUInt32(entry.dataSize) ||
            !toc.take(entry.dataDigest.data(), entry.dataDigest.size()) || !toc.takeUInt16(nameLength)) {
            error = "file ends inside TOC entry " + std::to_string(i);
            return false;
        }
        if (nameLength == 0 || nameLength > engine::ArchiveToc::kMaxNameField) {
            error = "TOC entry " + std::to_string(i) + " has a name field of " + std::to_string(nameLength) + " bytes";
            return false;
        }
        entry.nameField.resize(nameLength);
        if (!toc.take(entry.nameField.data(), nameLength)) {
            error = "file ends inside the name of TOC entry " + std::to_string(i);
            return false;
        }
        const size_t zero = entry.nameField.find('\0');
        if (zero == std::string::npos) {
            error = "the name of TOC entry " + std::to_string(i) + " has no terminating zero";
            return false;
        }
        listed.name = entry.nameField.substr(0, zero);
        out.entries.push_back(std::move(listed));
    }
    const engine::Md5Digest digest =
        engine::Md5::digest(bytes.data() + coveredStart, static_cast<size_t>(toc.position() - coveredStart));
    out.tocDigestMatches = digest == out.storedDigest;
    out.tocEnd = toc.position();
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: saf pack <folder> <archive>\n"
                         "       saf list <archive>\n"
                         "       saf verify <archive>\n");
    return 2;
}

// Whether path is base or lies below it; both are canonical.
bool isWithin(const fs::path& path, const fs::path& base) {
    return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

// Writes bytes to a new file beside path and renames it into place, so that a failed write leaves whatever
// was at path as it was. False with the reason in error.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wbx");
    if (out == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                   ::fsync(::fileno(out)) == 0;
    int code = written ? 0 : errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        code = errno;
    }
    std::error_code renamed;
    if (written) {
        fs::rename(temporary, path, renamed);
    }
    if (!written || renamed) {
        error = "cannot write " + path + ": " + (written ? renamed.message() : std::strerror(code));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int pack(const std::string& folder, const std::string& archive) {
    // An archive inside the folder would be packed into itself, or would overwrite a file being packed.
    if (isWithin(fs::weakly_canonical(archive), fs::weakly_canonical(folder))) {
        std::fprintf(stderr, "saf: the archive %s lies inside the folder %s being packed\n", archive.c_str(),
                     folder.c_str());
        return 1;
    }
    std::vector<std::string> names;
    std::vector<std::string> links;
    // Links are never followed: one could lead out of the folder, or round into it for ever.
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder)) {
        const std::string name = file.path().lexically_relative(folder).generic_string();
        if (file.is_symlink()) {
            links.push_back(name);
        } else if (file.is_regular_file()) {
            names.push_back(name);
        }
    }
    // Sorted, so the same folder always gives the same archive and the same lines.
    std::sort(names.begin(), names.end());
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
        std::fprintf(stderr, "saf: skipped the symbolic link %s\n", printable(link).c_str());
    }
    std::string bytes;
    std::string error;
    try {
        saf::SafWriter writer;
        for (const std::string& name : names) {
            std::string file;
            if (!readWholeFile((fs::path(folder) / name).string(), file, error, Links::Refuse)) {
                std::fprintf(stderr, "saf: %s\n", error.c_str());
                return 1;
            }
            writer.add(name, std::move(file));
        }
        bytes = writer.build();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "saf: cannot pack %s: %s\n", folder.c_str(), e.what());
        return 1;
    }
    if (!replaceFile(archive, bytes, error)) {
        std::fprintf(stderr, "saf: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu entries, %zu bytes\n", archive.c_str(), names.size(), bytes.size());
    return 0;
}

// Lists or verifies: verifying checks the TOC digest and every entry's bytes, and fails on
// anything the game would not read back as written.
int examine(const std::string& archive, bool verify) {
    std::string bytes;
    std::string error;
    if (!readWholeFile(archive, bytes, error)) {
        std::fprintf(stderr, "saf: %s\n", error.c_str());
        return 1;
    }
    ParsedArchive parsed;
    if (!parseArchive(bytes, parsed, error)) {
        std::fprintf(stderr, "saf: %s: %s\n", archive.c_str(), error.c_str());
        return 1;
    }
    int failures = parsed.tocDigestMatches ? 0 : 1;
    std::printf("%s: TOC at %u, %zu entries, TOC digest %s\n", archive.c_str(), parsed.tocOffset, parsed.entries.size(),
                parsed.tocDigestMatches ? "ok" : "MISMATCH");
    // Bytes no entry and no digest covers: the file is not what was packed.
    if (parsed.tocEnd < bytes.size()) {
        std::printf("%llu BYTES AFTER THE TOC\n", static_cast<unsigned long long>(bytes.size() - parsed.tocEnd));
        ++failures;
    }
    std::set<std::string> seen;
    for (const ListedEntry& listed : parsed.entries) {
        const saf::TocEntry& entry = listed.entry;
        // The game uses the first of two names equal without regard to case; the later one is
        // listed as shadowed but still checked.
        const bool shadowed = !seen.insert(engine::asciiToLower(listed.name)).second;
        std::string state;
        if (static_cast<uint64_t>(entry.dataOffset) + entry.dataSize > bytes.size()) {
            state = "  OUTSIDE THE FILE";
        } else if (verify && engine::Md5::digest(bytes.data() + entry.dataOffset, entry.dataSize) != entry.dataDigest) {
            state = "  MISMATCH";
        }
        // A name the game cannot take as a resource inside its folder unpacks nowhere it should.
        const std::string problem = nameProblem(listed.name);
        if (!problem.empty()) {
            state += "  " + problem;
        }
        if (!state.empty()) {
            ++failures;
        } else if (verify && !shadowed) {
            continue;
        }
        std::printf("%10u %10u %s %s%s%s\n", entry.dataOffset, entry.dataSize, hex(entry.dataDigest).c_str(),
                    printable(listed.name).c_str(), shadowed ? "  shadowed" : "", state.c_str());
    }
    if (verify) {
        std::printf("%s\n", failures == 0 ? "every digest matches" : "verification FAILED");
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "pack") {
            return pack(args[1], args[2]);
        }
        if (args.size() == 2 && (args[0] == "list" || args[0] == "verify")) {
            return examine(args[1], args[0] == "verify");
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saf: %s\n", e.what());
        return 1;
    }
}
