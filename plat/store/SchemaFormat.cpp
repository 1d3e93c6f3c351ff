// A database file's schema format, read from its header by SQLite's documented file format, and its tables read from a
// copy in memory that names the format every store of this layout is written in.
#include "plat/store/SchemaFormat.h"

#include "plat/store/BigEndian.h"
#include "plat/store/StoreLayout.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace plat {

namespace {

// Where the header holds the schema format (4 bytes, big-endian), and the highest one SQLite reads. SQLite judges its
// last byte alone, and takes 0 for 1.
constexpr std::size_t kFormatAt = 44;
constexpr std::size_t kJudgedByteAt = kFormatAt + 3;
constexpr std::uint8_t kHighestKnownFormat = 4;
// The format SQLite writes new files in, this layout's stores among them, as the header holds it.
constexpr std::uint8_t kWrittenFormat[] = {0, 0, 0, 4};
// The header's read and write versions, which say a write-ahead log; a copy in memory can have none.
constexpr std::size_t kWriteVersionAt = 18;
constexpr std::size_t kReadVersionAt = 19;
constexpr std::uint8_t kRollbackJournal = 1;

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CopyCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Copy = std::unique_ptr<sqlite3, CopyCloser>;

// A database in memory, read-only, that holds bytes; null where none can be made.
Copy openCopy(const std::vector<std::uint8_t>& bytes) {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Copy db(opened);
    // SQLite frees the bytes it is given with the connection, or at once where it refuses them.
    auto* held = static_cast<unsigned char*>(rc == SQLITE_OK ? sqlite3_malloc64(bytes.size()) : nullptr);
    if (held == nullptr) {
        return nullptr;
    }
    std::memcpy(held, bytes.data(), bytes.size());
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    if (sqlite3_deserialize(db.get(), "main", held, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        return nullptr;
    }
    return db;
}

} // namespace

std::optional<std::uint32_t> unknownSchemaFormat(const std::string& path) {
    std::array<char, kFormatAt + sizeof kWrittenFormat> header{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header.data(), header.size())) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
    return bytes[kJudgedByteAt] > kHighestKnownFormat ? std::optional(bigEndian32(bytes + kFormatAt)) : std::nullopt;
}

bool holdsThisLayoutInKnownFormat(const std::string& path) {
    std::vector<std::uint8_t> bytes = readWhole(path);
    if (bytes.size() < kFormatAt + sizeof kWrittenFormat) {
        return false;
    }
    std::memcpy(bytes.data() + kFormatAt, kWrittenFormat, sizeof kWrittenFormat);
    bytes[kWriteVersionAt] = kRollbackJournal;
    bytes[kReadVersionAt] = kRollbackJournal;
    const Copy copy = openCopy(bytes);
    return copy && layout::holdsThisLayout(copy.get()).value_or(false);
}

} // namespace plat
