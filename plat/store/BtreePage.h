// One b-tree page of an SQLite database taken apart by the documented file format: its cells with their row ids,
// child pages and records, every offset, count and length checked against the page and the database.
#pragma once

#include "plat/store/DatabasePages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat {

// One column of a record as it is stored.
struct RecordValue {
    enum class Type : std::uint8_t { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0;
    // A text's or a blob's bytes.
    std::string bytes;
    bool operator==(const RecordValue&) const = default;
};
using Record = std::vector<RecordValue>;

// The record a payload holds, or nothing when its header and its columns do not add up to the payload exactly.
std::optional<Record> decodeRecord(std::string_view payload);

struct BtreeCell {
    // Where the cell starts on its page, and how many of its bytes lie there.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    // An interior page's child to the left of the cell.
    std::uint32_t leftChild = 0;
    // A table page's row id.
    std::int64_t rowid = 0;
    // A leaf table's or an index's payload, when it could be read whole (a record, unless damaged).
    std::optional<std::string> payload;
    // The pages that hold the rest of the payload, in order.
    std::vector<std::uint32_t> overflow;
    // Its pointer lies past the page's cell count, or its bytes overlap another cell's: one of the two was misread, and
    // only a second witness (its row's index entry) can tell which.
    bool doubtful = false;
};

struct BtreePage {
    // The page's type byte.
    enum class Kind : std::uint8_t { IndexInterior = 2, TableInterior = 5, IndexLeaf = 10, TableLeaf = 13 };
    static constexpr Kind kKinds[] = {Kind::IndexInterior, Kind::TableInterior, Kind::IndexLeaf, Kind::TableLeaf};
    Kind kind = Kind::TableLeaf;
    // An interior page's right-most child.
    std::uint32_t rightChild = 0;
    // In the order of the page's cell pointers, each judged on its own: a cell that does not lie whole on the page is
    // left out, one that overlaps another is doubtful. Past the page's count, the pointers that lead to cells that
    // decode are read too (damage can make the count smaller), their cells doubtful.
    std::vector<BtreeCell> cells;

    bool isIndex() const { return kind == Kind::IndexInterior || kind == Kind::IndexLeaf; }
    bool isLeaf() const { return kind == Kind::IndexLeaf || kind == Kind::TableLeaf; }
};

// Reads the pages of one database. An overflow page is read for one payload only, as in a whole database, and the
// doubtful cells of a page hold twice its bytes at most, which cells that do not overlap never reach: damage that
// points several cells or payloads at the same bytes cannot make them cost more than a few times what the files hold.
class BtreeReader {
public:
    explicit BtreeReader(const DatabasePages& pages);

    // The page as a b-tree page, or nothing when it is none (a header that does not hold together).
    std::optional<BtreePage> read(std::uint32_t number);
    // The page as a b-tree page of that kind, whatever its type byte says: a damaged type byte leaves its cells whole.
    std::optional<BtreePage> readAs(std::uint32_t number, BtreePage::Kind kind);

private:
    // The page's cells read as the kind says, or as its type byte says where it says nothing.
    std::optional<BtreePage> read(std::uint32_t number, std::optional<BtreePage::Kind> kind);
    // A cell found on its page, its payload not yet read.
    struct Pending {
        BtreeCell cell;
        std::uint64_t payloadSize = 0;
        // How much of the payload lies on the page, from payloadAt on.
        std::uint64_t local = 0;
        std::size_t payloadAt = 0;
    };
    // The cell at offset as far as its own bytes on the page go; nothing where it does not lie whole on the page.
    std::optional<Pending> readCell(const std::vector<std::uint8_t>& page, BtreePage::Kind kind,
                                    std::uint32_t offset) const;
    // Whether the cell's record decodes, as far as its bytes on the page tell.
    bool decodes(const std::vector<std::uint8_t>& page, BtreePage::Kind kind, const Pending& cell) const;
    // Adds to cells those of the pointers past the count, up to the first that does not lead to a cell that decodes.
    void readPastCount(const std::vector<std::uint8_t>& page, BtreePage::Kind kind, std::uint32_t pointers,
                       std::uint32_t count, std::unordered_set<std::uint32_t>& starts,
                       std::vector<Pending>& cells) const;
    // Marks each cell that overlaps another doubtful.
    static void markOverlaps(std::vector<Pending>& cells);
    // The payload of size bytes whose first local bytes lie at page[at], followed by its overflow pages, or nothing.
    std::optional<std::string> readPayload(const std::vector<std::uint8_t>& page, std::size_t at, std::uint64_t size,
                                           std::uint64_t local, BtreeCell& cell);

    const DatabasePages& m_pages;
    std::unordered_set<std::uint32_t> m_claimed;
    std::vector<std::uint8_t> m_overflowPage;
};

} // namespace plat
