// B-tree pages and records by SQLite's documented file format. Nothing read from a page is trusted: each varint, count,
// offset and payload size is checked against the bytes that remain before it is used, in 64-bit arithmetic.
#include "plat/store/BtreePage.h"

#include "plat/store/BigEndian.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <unordered_set>

namespace plat {

namespace {

// The most bytes a varint takes.
constexpr std::size_t kLongestVarint = 9;

// The varint at bytes[at], which must end before limit; at moves past it.
bool readVarint(const std::uint8_t* bytes, std::size_t limit, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < kLongestVarint; ++i) {
        if (at >= limit) {
            return false;
        }
        const std::uint8_t byte = bytes[at++];
        if (i + 1 == kLongestVarint) {
            value = value << 8 | byte;
            return true;
        }
        value = value << 7 | (byte & 0x7f);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// How many bytes a column of the serial type takes; nothing for the two types reserved for internal use.
std::optional<std::uint64_t> serialLength(std::uint64_t type) {
    static constexpr std::uint8_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < std::size(kFixed)) {
        return kFixed[type];
    }
    if (type < 12) {
        return std::nullopt;
    }
    return (type - 12) / 2;
}

RecordValue decodeColumn(std::uint64_t type, const char* bytes, std::uint64_t length) {
    RecordValue value;
    if (type == 8 || type == 9) {
        value.type = RecordValue::Type::Integer;
        value.integer = static_cast<std::int64_t>(type - 8);
    } else if (type >= 1 && type <= 7) {
        std::uint64_t bits = static_cast<std::uint8_t>(bytes[0]) & 0x80 ? ~std::uint64_t{0} : 0;
        for (std::uint64_t i = 0; i < length; ++i) {
            bits = bits << 8 | static_cast<std::uint8_t>(bytes[i]);
        }
        if (type == 7) {
            value.type = RecordValue::Type::Real;
            value.real = std::bit_cast<double>(bits);
        } else {
            value.type = RecordValue::Type::Integer;
            value.integer = static_cast<std::int64_t>(bits);
        }
    } else if (type >= 12) {
        value.type = type % 2 == 0 ? RecordValue::Type::Blob : RecordValue::Type::Text;
        value.bytes.assign(bytes, length);
    }
    return value;
}

// How much of a payload of size bytes lies on the page itself, the rest going to overflow pages.
std::uint64_t localPayload(std::uint64_t size, BtreePage::Kind kind, std::uint64_t usable) {
    const std::uint64_t most = kind == BtreePage::Kind::TableLeaf ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    if (size <= most) {
        return size;
    }
    const std::uint64_t least = (usable - 12) * 32 / 255 - 23;
    const std::uint64_t spilled = least + (size - least) % (usable - 4);
    return spilled <= most ? spilled : least;
}

// The kind of b-tree page a type byte names, or nothing when it names none.
std::optional<BtreePage::Kind> kindOf(std::uint8_t type) {
    for (const BtreePage::Kind kind : BtreePage::kKinds) {
        if (static_cast<std::uint8_t>(kind) == type) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace

// A cell overlaps another where the cells before it (by where they start) reach past its start, or the one after it
// starts before its end.
void BtreeReader::markOverlaps(std::vector<Pending>& cells) {
    std::vector<Pending*> byStart;
    for (Pending& cell : cells) {
        byStart.push_back(&cell);
    }
    std::sort(byStart.begin(), byStart.end(),
              [](const Pending* a, const Pending* b) { return a->cell.offset < b->cell.offset; });
    std::uint64_t reached = 0;
    for (std::size_t i = 0; i < byStart.size(); ++i) {
        BtreeCell& cell = byStart[i]->cell;
        const std::uint64_t end = static_cast<std::uint64_t>(cell.offset) + cell.size;
        const bool after = i + 1 < byStart.size() && byStart[i + 1]->cell.offset < end;
        cell.doubtful = cell.doubtful || reached > cell.offset || after;
        reached = std::max(reached, end);
    }
}

std::optional<Record> decodeRecord(std::string_view payload) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    std::size_t at = 0;
    std::uint64_t headerSize = 0;
    if (!readVarint(bytes, payload.size(), at, headerSize) || headerSize < at || headerSize > payload.size()) {
        return std::nullopt;
    }
    // Each serial type takes at least a byte of the header, which bounds the columns.
    std::vector<std::uint64_t> types;
    while (at < headerSize) {
        std::uint64_t type = 0;
        if (!readVarint(bytes, headerSize, at, type)) {
            return std::nullopt;
        }
        types.push_back(type);
    }
    Record record;
    record.reserve(types.size());
    std::uint64_t body = headerSize;
    for (const std::uint64_t type : types) {
        const std::optional<std::uint64_t> length = serialLength(type);
        if (!length || *length > payload.size() - body) {
            return std::nullopt;
        }
        record.push_back(decodeColumn(type, payload.data() + body, *length));
        body += *length;
    }
    if (body != payload.size()) {
        return std::nullopt;
    }
    return record;
}

BtreeReader::BtreeReader(const DatabasePages& pages) : m_pages(pages) {}

std::optional<BtreePage> BtreeReader::read(std::uint32_t number) {
    return read(number, std::nullopt);
}

std::optional<BtreePage> BtreeReader::readAs(std::uint32_t number, BtreePage::Kind kind) {
    return read(number, kind);
}

std::optional<BtreePage> BtreeReader::read(std::uint32_t number, std::optional<BtreePage::Kind> kind) {
    std::vector<std::uint8_t> page;
    if (!m_pages.read(number, page)) {
        return std::nullopt;
    }
    const std::uint32_t usable = m_pages.usableSize();
    const std::uint32_t start = DatabasePages::btreeHeaderAt(number);
    BtreePage result;
    if (!kind) {
        kind = kindOf(page[start]);
    }
    if (!kind) {
        return std::nullopt;
    }
    result.kind = *kind;
    const std::uint32_t pointers = start + (result.isLeaf() ? 8 : 12);
    // A count that damage made too high reads pointers from the bytes past the real ones, whose cells are judged as
    // every cell is: the real cells are still found.
    const std::uint32_t count = std::min(bigEndian16(page.data() + start + 3), (usable - pointers) / 2);
    if (!result.isLeaf()) {
        result.rightChild = bigEndian32(page.data() + start + 8);
    }
    std::vector<Pending> cells;
    // Where the cells read start: a pointer that repeats one before it adds nothing.
    std::unordered_set<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = bigEndian16(page.data() + pointers + 2 * i);
        if (offset >= pointers && offset < usable && starts.insert(offset).second) {
            if (std::optional<Pending> cell = readCell(page, result.kind, offset)) {
                cells.push_back(std::move(*cell));
            }
        }
    }
    readPastCount(page, result.kind, pointers, count, starts, cells);
    markOverlaps(cells);
    // The cells no other cell contradicts claim their overflow pages first; the doubtful ones are read after them, as
    // long as they hold no more than twice the page.
    std::vector<bool> kept(cells.size(), false);
    std::uint64_t doubtfulRoom = 2 * static_cast<std::uint64_t>(usable);
    for (const bool doubtful : {false, true}) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Pending& cell = cells[i];
            if (cell.cell.doubtful != doubtful || (doubtful && cell.cell.size > doubtfulRoom)) {
                continue;
            }
            doubtfulRoom -= doubtful ? cell.cell.size : 0;
            if (result.kind != BtreePage::Kind::TableInterior) {
                cell.cell.payload = readPayload(page, cell.payloadAt, cell.payloadSize, cell.local, cell.cell);
            }
            kept[i] = true;
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (kept[i]) {
            result.cells.push_back(std::move(cells[i].cell));
        }
    }
    return result;
}

void BtreeReader::readPastCount(const std::vector<std::uint8_t>& page, BtreePage::Kind kind, std::uint32_t pointers,
                                std::uint32_t count, std::unordered_set<std::uint32_t>& starts,
                                std::vector<Pending>& cells) const {
    const std::uint32_t usable = m_pages.usableSize();
    // Cells that do not overlap hold the page once at most.
    std::uint64_t room = usable;
    for (std::uint32_t i = count; i < (usable - pointers) / 2; ++i) {
        const std::uint32_t offset = bigEndian16(page.data() + pointers + 2 * i);
        if (offset < pointers || offset >= usable) {
            return;
        }
        // A pointer left past the count when a cell was dropped repeats one before it.
        if (starts.count(offset) != 0) {
            continue;
        }
        std::optional<Pending> cell = readCell(page, kind, offset);
        if (!cell || cell->cell.size > room || !decodes(page, kind, *cell)) {
            return;
        }
        room -= cell->cell.size;
        starts.insert(offset);
        cell->cell.doubtful = true;
        cells.push_back(std::move(*cell));
    }
}

bool BtreeReader::decodes(const std::vector<std::uint8_t>& page, BtreePage::Kind kind, const Pending& cell) const {
    if (kind == BtreePage::Kind::TableInterior) {
        return true;
    }
    if (cell.local < cell.payloadSize) {
        // The rest of the record lies on overflow pages, read once only: the first of them must be one.
        const std::uint32_t next = bigEndian32(page.data() + cell.payloadAt + cell.local);
        return next != 0 && next <= m_pages.pageCount();
    }
    return decodeRecord(std::string_view(reinterpret_cast<const char*>(page.data()) + cell.payloadAt, cell.local))
        .has_value();
}

std::optional<BtreeReader::Pending> BtreeReader::readCell(const std::vector<std::uint8_t>& page, BtreePage::Kind kind,
                                                          std::uint32_t offset) const {
    const std::size_t limit = m_pages.usableSize();
    std::size_t at = offset;
    Pending pending;
    BtreeCell& cell = pending.cell;
    cell.offset = offset;
    if (kind == BtreePage::Kind::IndexInterior || kind == BtreePage::Kind::TableInterior) {
        if (limit - at < 4) {
            return std::nullopt;
        }
        cell.leftChild = bigEndian32(page.data() + at);
        at += 4;
    }
    std::uint64_t number = 0;
    if (kind == BtreePage::Kind::TableInterior) {
        if (!readVarint(page.data(), limit, at, number)) {
            return std::nullopt;
        }
        cell.rowid = static_cast<std::int64_t>(number);
    } else {
        std::uint64_t& size = pending.payloadSize;
        if (!readVarint(page.data(), limit, at, size) ||
            (kind == BtreePage::Kind::TableLeaf && !readVarint(page.data(), limit, at, number))) {
            return std::nullopt;
        }
        cell.rowid = static_cast<std::int64_t>(number);
        pending.local = localPayload(size, kind, limit);
        pending.payloadAt = at;
        // A payload that does not fit on the page whole ends in the number of its first overflow page.
        const std::uint64_t onPage = pending.local + (pending.local < size ? 4 : 0);
        if (onPage > limit - at) {
            return std::nullopt;
        }
        at += onPage;
    }
    cell.size = static_cast<std::uint32_t>(at - offset);
    return pending;
}

std::optional<std::string> BtreeReader::readPayload(const std::vector<std::uint8_t>& page, std::size_t at,
                                                    std::uint64_t size, std::uint64_t local, BtreeCell& cell) {
    std::string payload(page.begin() + static_cast<std::ptrdiff_t>(at),
                        page.begin() + static_cast<std::ptrdiff_t>(at + local));
    std::uint64_t rest = size - local;
    if (rest == 0) {
        return payload;
    }
    const std::uint64_t room = m_pages.usableSize() - 4;
    if (rest > static_cast<std::uint64_t>(m_pages.pageCount()) * room) {
        return std::nullopt;
    }
    std::uint32_t next = bigEndian32(page.data() + at + local);
    // Each page is claimed once, so the pages bound the chain.
    while (rest > 0) {
        if (next == 0 || next > m_pages.pageCount() || !m_claimed.insert(next).second) {
            return std::nullopt;
        }
        cell.overflow.push_back(next);
        if (!m_pages.read(next, m_overflowPage)) {
            return std::nullopt;
        }
        const std::uint64_t take = std::min(rest, room);
        payload.append(reinterpret_cast<const char*>(m_overflowPage.data()) + 4, take);
        rest -= take;
        next = bigEndian32(m_overflowPage.data());
    }
    return payload;
}

} // namespace plat
