// Salvage of a damaged store from its pages, each row checked against its unique index, the row's second witness.
// A damaged page ends SQLite's own reading of everything below it, and a damaged row reads as a whole one.
#include "plat/store/KeyStoreSalvage.h"

#include "plat/Cp1252.h"
#include "plat/store/BtreePage.h"
#include "plat/store/DatabasePages.h"
#include "plat/store/KeyStore.h"
#include "plat/store/StoreLayout.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plat {

namespace {

// A row of either table as far as the checks go: its owner (a key's parent, a value's key) and its name as written
// and folded; a value's type and data besides.
struct Row {
    std::optional<std::int64_t> owner;
    std::string name;
    std::string fold;
    std::int64_t type = 0;
    std::string data;
    // Its cell is doubtful (BtreeCell::doubtful): kept only where its index entry bears it out in full.
    bool doubtful = false;
    // Its page, and the row ids of the cells before and after its own there, which a table's leaf keeps in order.
    std::uint32_t page = 0;
    std::optional<std::int64_t> before = std::nullopt;
    std::optional<std::int64_t> after = std::nullopt;
    bool operator==(const Row& other) const {
        return std::tie(owner, name, fold, type, data) ==
               std::tie(other.owner, other.name, other.fold, other.type, other.data);
    }
};

// An index entry's owner and folded name, in the order of the index: a NULL owner first, then owners by number, then
// folded names byte by byte.
using IndexKey = std::pair<std::optional<std::int64_t>, std::string>;

// What a table's unique index holds of a row besides its id, and where: the entries beside it on its page.
struct Entry {
    std::optional<std::int64_t> owner;
    std::string fold;
    std::optional<IndexKey> before;
    std::optional<IndexKey> after;

    bool operator==(const Entry& other) const { return owner == other.owner && fold == other.fold; }
    // Whether an entry of the other owner and this folded name would sit in order in this one's place.
    bool placeHolds(std::optional<std::int64_t> other) const {
        const IndexKey key{other, fold};
        return (!before || *before < key) && (!after || key < *after);
    }
};

// A table as its pages hold it: the rows found under each row id (damage can give one several), and the entries
// found for each in its index.
struct Table {
    std::map<std::int64_t, std::vector<Row>> rows;
    std::map<std::int64_t, std::vector<Entry>> entries;
    // The page of each row id of a cell that nothing contradicts.
    std::multimap<std::int64_t, std::uint32_t> pages;
};

// Whether a row's id could be rowid where it lies: ids start at 1, and a table's leaves hold ranges of ids in order,
// none of them within another's.
bool fitsIds(const Table& table, const Row& row, std::int64_t rowid) {
    if (rowid < 1 || (row.before && *row.before >= rowid) || (row.after && rowid >= *row.after)) {
        return false;
    }
    const auto from = row.before ? table.pages.upper_bound(*row.before) : table.pages.lower_bound(rowid);
    const auto to = row.after ? table.pages.lower_bound(*row.after) : table.pages.upper_bound(rowid);
    return std::all_of(from, to, [&](const auto& id) { return id.second == row.page; });
}

struct IndexPage {
    std::uint32_t number = 0;
    std::vector<std::pair<std::int64_t, Entry>> entries;
    std::vector<std::uint32_t> children;
};

// What the store's pages hold.
struct Found {
    Table keys;
    Table values;
    std::vector<IndexPage> indexPages;
    // The root page of each table and index by name; 0 where the schema's rows disagree.
    std::map<std::string, std::uint32_t> roots;
};

template <typename Item>
void addOnce(std::vector<Item>& items, Item item) {
    if (std::find(items.begin(), items.end(), item) == items.end()) {
        items.push_back(std::move(item));
    }
}

// A row found again is doubtful only where each of its cells is.
void addRow(std::vector<Row>& rows, Row row) {
    const auto found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end()) {
        rows.push_back(std::move(row));
    } else {
        found->doubtful = found->doubtful && row.doubtful;
    }
}

bool isBlob(const RecordValue& value) {
    return value.type == RecordValue::Type::Blob;
}

bool isInteger(const RecordValue& value) {
    return value.type == RecordValue::Type::Integer;
}

// A name's bytes: the store writes blobs, but a hand's edit in SQL writes text, and one bit of a column's serial type
// turns a blob into text of the same bytes.
bool isBytes(const RecordValue& value) {
    return isBlob(value) || value.type == RecordValue::Type::Text;
}

bool isNull(const RecordValue& value) {
    return value.type == RecordValue::Type::Null;
}

std::optional<std::int64_t> ownerOf(const RecordValue& value) {
    return isInteger(value) ? std::optional<std::int64_t>(value.integer) : std::nullopt;
}

// A value's type as the store writes them; any other is damage.
bool isStoredType(const RecordValue& value) {
    using Type = KeyStore::ValueType;
    return isInteger(value) && std::any_of(std::begin(KeyStore::kValueTypes), std::end(KeyStore::kValueTypes),
                                           [&](Type type) { return value.integer == static_cast<std::int64_t>(type); });
}

std::optional<Record> recordOf(const BtreeCell& cell) {
    return cell.payload ? decodeRecord(*cell.payload) : std::nullopt;
}

// A table leaf's record by its shape: a key's row (its id, which is the row id, stored as NULL; its parent, NULL only
// for the root; name and folded name), a value's row (its seq stored as NULL; key, name, folded name, one of the
// types the store writes, data), or the schema's row naming a table's or an index's root page.
void addRecord(Found& found, std::uint32_t page, const BtreeCell& cell, const Record& record,
               std::optional<std::int64_t> before, std::optional<std::int64_t> after) {
    const auto add = [&](Table& table, Row row) {
        row.doubtful = cell.doubtful;
        row.page = page;
        row.before = before;
        row.after = after;
        addRow(table.rows[cell.rowid], std::move(row));
        if (!cell.doubtful) {
            table.pages.emplace(cell.rowid, page);
        }
    };
    using namespace layout;
    const auto names = [&](size_t at) { return isBytes(record[at]) && isBytes(record[at + 1]); };
    if (record.size() == kKeyColumns && isNull(record[kKeyId]) &&
        (isNull(record[kKeyParent]) || isInteger(record[kKeyParent])) && names(kKeyName)) {
        add(found.keys, Row{ownerOf(record[kKeyParent]), record[kKeyName].bytes, record[kKeyFold].bytes, 0, {}});
    } else if (record.size() == kValueColumns && isNull(record[kValueSeq]) && isInteger(record[kValueKey]) &&
               names(kValueName) && isStoredType(record[kValueType]) && isBlob(record[kValueData])) {
        add(found.values, Row{record[kValueKey].integer, record[kValueName].bytes, record[kValueFold].bytes,
                              record[kValueType].integer, record[kValueData].bytes});
    } else if (record.size() == 5 && record[1].type == RecordValue::Type::Text && isInteger(record[3]) &&
               record[3].integer > 0 && record[3].integer <= 0xffffffff) {
        const auto root = static_cast<std::uint32_t>(record[3].integer);
        const auto [at, added] = found.roots.emplace(record[1].bytes, root);
        if (!added && at->second != root) {
            at->second = 0;
        }
    }
}

// Index entries compare as SQLite orders them: a NULL owner first, then owners by number, then folded names byte by
// byte, then row ids.
bool entryBefore(const std::pair<std::int64_t, Entry>& a, const std::pair<std::int64_t, Entry>& b) {
    return std::tie(a.second.owner, a.second.fold, a.first) < std::tie(b.second.owner, b.second.fold, b.first);
}

// An index page's entries (the owner, the folded name and the row id), and its children. An entry out of order with
// a neighbour on its page is damaged, or its neighbour is: neither is taken as a witness.
IndexPage readIndexPage(std::uint32_t number, const BtreePage& page) {
    IndexPage read{number, {}, {}};
    std::vector<std::pair<std::int64_t, Entry>> entries;
    for (const BtreeCell& cell : page.cells) {
        // A doubtful entry is no witness: past the count it can be one deleted, whose row is still on its page.
        const std::optional<Record> record = cell.doubtful ? std::nullopt : recordOf(cell);
        if (record && record->size() == 3 && (isNull((*record)[0]) || isInteger((*record)[0])) &&
            isBytes((*record)[1]) && isInteger((*record)[2])) {
            entries.emplace_back((*record)[2].integer, Entry{ownerOf((*record)[0]), (*record)[1].bytes, {}, {}});
        }
        if (!page.isLeaf()) {
            read.children.push_back(cell.leftChild);
        }
    }
    if (!page.isLeaf()) {
        read.children.push_back(page.rightChild);
    }
    const auto keyOf = [&](size_t i) { return IndexKey{entries[i].second.owner, entries[i].second.fold}; };
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == entries.size();
        if ((first || entryBefore(entries[i - 1], entries[i])) && (last || entryBefore(entries[i], entries[i + 1]))) {
            read.entries.push_back(entries[i]);
            read.entries.back().second.before = first ? std::nullopt : std::optional(keyOf(i - 1));
            read.entries.back().second.after = last ? std::nullopt : std::optional(keyOf(i + 1));
        }
    }
    return read;
}

// Each row with the row ids of the cells beside it that nothing contradicts.
void addRecords(Found& found, std::uint32_t number, const BtreePage& leaf) {
    std::vector<const BtreeCell*> sure;
    for (const BtreeCell& cell : leaf.cells) {
        if (!cell.doubtful) {
            sure.push_back(&cell);
        }
    }
    const auto rowidAt = [&](std::size_t at) {
        return at < sure.size() ? std::optional<std::int64_t>(sure[at]->rowid) : std::nullopt;
    };
    // The place in sure of the next cell that nothing contradicts.
    std::size_t next = 0;
    for (const BtreeCell& cell : leaf.cells) {
        const bool placed = next < sure.size() && sure[next] == &cell;
        if (const std::optional<Record> record = recordOf(cell)) {
            addRecord(found, number, cell, *record, placed && next > 0 ? rowidAt(next - 1) : std::nullopt,
                      placed ? rowidAt(next + 1) : std::nullopt);
        }
        next += placed ? 1 : 0;
    }
}

// Every table leaf cell whose record has the shape of a key's or a value's row, and every cell of an index page. A
// page whose type byte says it is no table leaf is read as one besides: a damaged type byte leaves its rows whole, and
// the cells of any other page do not parse as rows (nor would they pass their index if they did). The freelist's pages
// are not read: what they hold was deleted.
Found readPages(const DatabasePages& pages) {
    Found found;
    BtreeReader reader(pages);
    std::vector<std::uint32_t> others;
    const std::unordered_set<std::uint32_t> free = pages.freePages();
    for (const std::uint32_t number : pages.heldPages()) {
        if (free.count(number) != 0) {
            continue;
        }
        const std::optional<BtreePage> page = reader.read(number);
        if (page && page->isIndex()) {
            found.indexPages.push_back(readIndexPage(number, *page));
        }
        if (page && page->kind == BtreePage::Kind::TableLeaf) {
            addRecords(found, number, *page);
        } else {
            others.push_back(number);
        }
    }
    // After every page that says it is a table leaf, whose overflow pages are theirs to claim first.
    for (const std::uint32_t number : others) {
        if (const std::optional<BtreePage> leaf = reader.readAs(number, BtreePage::Kind::TableLeaf)) {
            addRecords(found, number, *leaf);
        }
    }
    return found;
}

// The index pages reached from the named index's root page through the index pages found.
std::set<std::uint32_t> pagesBelow(const Found& found, const char* index) {
    std::set<std::uint32_t> reached;
    const auto root = found.roots.find(index);
    if (root == found.roots.end() || root->second == 0) {
        return reached;
    }
    std::map<std::uint32_t, const IndexPage*> byNumber;
    for (const IndexPage& page : found.indexPages) {
        byNumber.emplace(page.number, &page);
    }
    // Each page is entered once, so the walk ends whatever loops damage made.
    std::vector<std::uint32_t> next{root->second};
    while (!next.empty()) {
        const std::uint32_t number = next.back();
        next.pop_back();
        const auto page = byNumber.find(number);
        if (page != byNumber.end() && reached.insert(number).second) {
            next.insert(next.end(), page->second->children.begin(), page->second->children.end());
        }
    }
    return reached;
}

// How many of the entries have a row of the table that agrees with them in full.
size_t agreeing(const IndexPage& page, const Table& table) {
    return std::count_if(page.entries.begin(), page.entries.end(), [&](const auto& entry) {
        const auto rows = table.rows.find(entry.first);
        return rows != table.rows.end() && std::any_of(rows->second.begin(), rows->second.end(), [&](const Row& row) {
                   return row.owner == entry.second.owner && row.fold == entry.second.fold;
               });
    });
}

// Both indexes' entries have the same shape, so an index page is told apart by its entries: the table whose rows
// agree with more of them. Where they cannot tell (the rows are lost too), the schema's root pages do, as long as the
// page is reached from one index's root only.
void assignIndexPages(Found& found) {
    const std::set<std::uint32_t> belowKeys = pagesBelow(found, layout::kKeysIndex);
    const std::set<std::uint32_t> belowValues = pagesBelow(found, layout::kValuesIndex);
    for (const IndexPage& page : found.indexPages) {
        const size_t keys = agreeing(page, found.keys);
        const size_t values = agreeing(page, found.values);
        Table* table = nullptr;
        if (keys != values) {
            table = keys > values ? &found.keys : &found.values;
        } else if (belowKeys.count(page.number) != belowValues.count(page.number)) {
            table = belowKeys.count(page.number) != 0 ? &found.keys : &found.values;
        }
        if (table != nullptr) {
            for (const auto& [rowid, entry] : page.entries) {
                addOnce(table->entries[rowid], entry);
            }
        }
    }
}

// Whether owner can be a row's owner: for a key, a key made before it; for a value, a key kept.
using OwnerCheck = std::function<bool(std::optional<std::int64_t> owner, std::int64_t rowid)>;

struct Kept {
    Row row;
    // The index entry agrees with the row as kept.
    bool confirmed = false;
    // No row under the entry's row id passed: the row is the entry's alone.
    bool entryAlone = false;
};

// The name as written, but for the letters that do not fold to the confirmed folded name, which damage changed: those
// come from the folded name, the rest keep their letter case.
std::string restoreName(const std::string& written, const std::string& fold) {
    if (written.size() != fold.size()) {
        return fold;
    }
    std::string name = written;
    for (size_t i = 0; i < name.size(); ++i) {
        if (foldCp1252(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(fold[i])) {
            name[i] = fold[i];
        }
    }
    return name;
}

// A folded name that does not fold to itself is the fold of no name (a hand's edit changes a row and its entry alike),
// and witnesses nothing: kept, it would fail the open's own check of names.
bool isFold(const std::string& fold) {
    return foldCp1252(fold) == fold;
}

// A name is held three times (the row's name folded, the row's folded name, the entry's folded name): the folded name
// two of them agree on, which outvotes the third; the name's own where the other two are no folds; else nothing.
std::optional<std::string> votedFold(const std::string& written, const Row& row, const Entry& entry) {
    if (written == row.fold || written == entry.fold) {
        return written;
    }
    if (row.fold == entry.fold && isFold(row.fold)) {
        return row.fold;
    }
    if (!isFold(row.fold) && !isFold(entry.fold)) {
        return written;
    }
    return std::nullopt;
}

// The owner is held twice, in the row and in its entry. Where only one of them is a possible owner, it wins. Else the
// entry's wins where its place in the index bears it out, the row's owner being out of order there (a row's damaged
// key id still reads as a key); where the row's would sit in order there too, nothing tells which of the two damage
// changed, and the row, whole as far as anything can tell, wins.
std::optional<std::int64_t> votedOwner(const Row& row, const Entry& entry, std::int64_t rowid, const OwnerCheck& owns) {
    const bool rowOwns = owns(row.owner, rowid);
    if (row.owner == entry.owner || rowOwns != owns(entry.owner, rowid)) {
        return rowOwns ? row.owner : entry.owner;
    }
    return entry.placeHolds(row.owner) ? row.owner : entry.owner;
}

// A row checked against its index entry, or without one by its two names, which must agree. A row whose names are
// outvoted is dropped; where the entry's name is outvoted it is the damaged one, and confirms nothing.
std::optional<Kept> checkRow(const Row& row, const Entry* entry, std::int64_t rowid, const OwnerCheck& owns) {
    const std::string written = foldCp1252(row.name);
    if (entry == nullptr) {
        return written == row.fold ? std::optional<Kept>(Kept{row}) : std::nullopt;
    }
    const std::optional<std::string> fold = votedFold(written, row, *entry);
    if (!fold) {
        return std::nullopt;
    }
    Kept kept{row};
    kept.row.fold = *fold;
    kept.row.name = restoreName(row.name, *fold);
    if (*fold == entry->fold) {
        kept.row.owner = votedOwner(row, *entry, rowid, owns);
        kept.confirmed = kept.row.owner == entry->owner;
    }
    return kept;
}

// Whether the entry agrees with the row in full, and the row's two names with each other.
bool bearsOut(const Entry* entry, const Row& row) {
    return entry != nullptr && entry->owner == row.owner && entry->fold == row.fold && foldCp1252(row.name) == row.fold;
}

// Where damage changed a row's id, the index entry of its owner and name says which id is its own: one that its place
// among the rows beside it holds, where its id does not (out of order, or another row's). The row goes back to it,
// unless a row found there agrees with the entry. Where both ids fit, nothing tells which of the two damage changed.
void returnToOwnIds(Table& table) {
    std::map<IndexKey, std::int64_t> idOf;
    std::set<IndexKey> repeated;
    for (const auto& [rowid, entries] : table.entries) {
        for (const Entry& entry : entries) {
            const auto [at, added] = idOf.emplace(IndexKey{entry.owner, entry.fold}, rowid);
            if (!added && at->second != rowid) {
                repeated.insert(at->first);
            }
        }
    }
    const auto agrees = [&](std::int64_t rowid, const IndexKey& key) {
        const auto rows = table.rows.find(rowid);
        return rows != table.rows.end() && std::any_of(rows->second.begin(), rows->second.end(), [&](const Row& row) {
                   return IndexKey{row.owner, row.fold} == key;
               });
    };
    std::vector<std::tuple<std::int64_t, std::int64_t, Row>> moves;
    for (const auto& [rowid, rows] : table.rows) {
        for (const Row& row : rows) {
            const IndexKey key{row.owner, row.fold};
            const auto own = idOf.find(key);
            if (!row.doubtful && foldCp1252(row.name) == row.fold && own != idOf.end() && own->second != rowid &&
                repeated.count(key) == 0 && !agrees(own->second, key) && fitsIds(table, row, own->second) &&
                (rows.size() > 1 || !fitsIds(table, row, rowid))) {
                moves.emplace_back(rowid, own->second, row);
            }
        }
    }
    for (auto& [from, to, row] : moves) {
        std::erase(table.rows[from], row);
        table.rows[to].push_back(std::move(row));
    }
}

// The one row kept under a row id: every row found there checked against its entry, the entry alone where the table
// can do without the rest of a row and has none that passes, and nothing where what passes disagrees.
std::optional<Kept> keptUnder(const Table& table, std::int64_t rowid, bool entryAlone, const OwnerCheck& owns) {
    const auto entries = table.entries.find(rowid);
    // Two entries for one row id: damage changed a row id in the index, and neither is a witness.
    const Entry* entry =
        entries != table.entries.end() && entries->second.size() == 1 ? &entries->second.front() : nullptr;
    const auto rows = table.rows.find(rowid);
    const std::vector<Row> none;
    const std::vector<Row>& found = rows != table.rows.end() ? rows->second : none;
    std::vector<Kept> passed;
    for (const Row& row : found) {
        if (row.doubtful && !bearsOut(entry, row)) {
            continue;
        }
        if (std::optional<Kept> kept = checkRow(row, entry, rowid, owns)) {
            passed.push_back(std::move(*kept));
        }
    }
    // A row whose cell nothing contradicts outranks a doubtful one, which can be an older copy of it.
    if (std::any_of(passed.begin(), passed.end(), [](const Kept& kept) { return !kept.row.doubtful; })) {
        std::erase_if(passed, [](const Kept& kept) { return kept.row.doubtful; });
    }
    if (passed.empty() && entry != nullptr && entryAlone && isFold(entry->fold)) {
        // The letters of a damaged row's name that still fold to the entry's keep their case.
        const std::string name = found.size() == 1 ? restoreName(found.front().name, entry->fold) : entry->fold;
        passed.push_back({Row{entry->owner, name, entry->fold, 0, {}}, true, true});
    }
    const auto sameRow = [&](const Kept& kept) { return kept.row == passed.front().row; };
    if (!passed.empty() && !std::all_of(passed.begin(), passed.end(), sameRow)) {
        std::erase_if(passed, [](const Kept& kept) { return !kept.confirmed; });
    }
    if (passed.empty() || !std::all_of(passed.begin(), passed.end(), sameRow)) {
        return std::nullopt;
    }
    return passed.front();
}

// Which of the row ids kept for one owner and name, which are unique, stays. One of them holds a row found whole and
// another only an index entry: one of the two row ids was damaged, and it is the entry's, which then never outranks the
// row, unless the store's other rows name the entry's row id as their owner and never the row's (the row's own id was
// damaged, and the entry's id keeps the row's name). Of rows found whole, the one its index confirms stays, and none
// where none or several are: nothing is guessed.
void settle(std::map<std::int64_t, Kept>& kept, std::vector<std::int64_t> rowids, const std::set<std::int64_t>& named) {
    const auto alone =
        std::partition(rowids.begin(), rowids.end(), [&](std::int64_t rowid) { return !kept.at(rowid).entryAlone; });
    if (alone != rowids.begin() && alone != rowids.end()) {
        const std::int64_t row = rowids.front();
        const std::int64_t entry = *alone;
        if (alone - rowids.begin() == 1 && rowids.end() - alone == 1 && named.count(entry) != 0 &&
            named.count(row) == 0) {
            kept.at(entry).row.name = kept.at(row).row.name;
            kept.erase(row);
            return;
        }
        std::for_each(alone, rowids.end(), [&](std::int64_t rowid) { kept.erase(rowid); });
        rowids.erase(alone, rowids.end());
    }
    if (rowids.size() < 2) {
        return;
    }
    const auto confirmed =
        std::count_if(rowids.begin(), rowids.end(), [&](std::int64_t rowid) { return kept.at(rowid).confirmed; });
    for (const std::int64_t rowid : rowids) {
        if (confirmed != 1 || !kept.at(rowid).confirmed) {
            kept.erase(rowid);
        }
    }
}

// The rows to keep of a table, by row id. A row whose index entry is lost (its index page damaged) but which is whole
// on its page is kept when nothing contradicts it: its two names agree, its owner is kept (the fresh store's foreign
// key), and no other row holds its owner and name. named: the row ids that other rows name as their owner.
std::map<std::int64_t, Kept> keptRows(const Table& table, bool entryAlone, const OwnerCheck& owns,
                                      const std::set<std::int64_t>& named) {
    std::map<std::int64_t, Kept> kept;
    std::set<std::int64_t> rowids;
    for (const auto& rows : table.rows) {
        rowids.insert(rows.first);
    }
    for (const auto& entries : table.entries) {
        rowids.insert(entries.first);
    }
    std::map<std::pair<std::optional<std::int64_t>, std::string>, std::vector<std::int64_t>> holders;
    for (const std::int64_t rowid : rowids) {
        if (std::optional<Kept> row = keptUnder(table, rowid, entryAlone, owns)) {
            holders[{row->row.owner, row->row.fold}].push_back(rowid);
            kept.emplace(rowid, std::move(*row));
        }
    }
    for (const auto& holder : holders) {
        if (holder.second.size() > 1) {
            settle(kept, holder.second, named);
        }
    }
    return kept;
}

// The key ids that the rows found name as their owner: a key's parent, a value's key.
std::set<std::int64_t> ownersNamed(const Found& found) {
    std::set<std::int64_t> named;
    for (const Table* table : {&found.keys, &found.values}) {
        for (const auto& rows : table->rows) {
            for (const Row& row : rows.second) {
                if (row.owner) {
                    named.insert(*row.owner);
                }
            }
        }
    }
    return named;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

StatementPtr prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return StatementPtr(statement);
}

// Empty bytes go in as an empty blob: a null pointer would bind SQL NULL, which the tables refuse.
void bindBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
    if (bytes.empty()) {
        sqlite3_bind_zeroblob(statement, index, 0);
    } else {
        sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
}

// Runs an insert whose parameters are bound, and readies it for the next; true when it added a row.
bool inserted(sqlite3* to, sqlite3_stmt* insert) {
    const bool added = sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(to) > 0;
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    return added;
}

// Inserts the keys in id order, so that each parent goes in before its children. A key is made after its parent, so
// one whose parent id is not below its own is damage (a loop of keys, a second root) and is left out; so is one
// whose parent is lost, which the fresh store's foreign key refuses.
std::uint64_t copyKeys(const Found& found, sqlite3* to) {
    const Table& keys = found.keys;
    const StatementPtr insert = prepare(to, "INSERT OR IGNORE INTO keys(id, parent, name, fold)"
                                            " SELECT ?1, ?2, ?3, ?4 WHERE ?2 < ?1");
    if (!insert) {
        return 0;
    }
    const OwnerCheck madeBefore = [&](std::optional<std::int64_t> parent, std::int64_t id) {
        return parent && *parent < id && (keys.rows.count(*parent) != 0 || keys.entries.count(*parent) != 0);
    };
    std::uint64_t kept = 0;
    for (const auto& [id, key] : keptRows(keys, true, madeBefore, ownersNamed(found))) {
        sqlite3_bind_int64(insert.get(), 1, id);
        if (key.row.owner) {
            sqlite3_bind_int64(insert.get(), 2, *key.row.owner);
        }
        bindBytes(insert.get(), 3, key.row.name);
        bindBytes(insert.get(), 4, key.row.fold);
        kept += inserted(to, insert.get());
    }
    return kept;
}

// The values' index holds neither type nor data, so a value whose row is lost is lost. One whose key is not kept is
// left out, and never finds another key under that id.
std::uint64_t copyValues(const Table& values, sqlite3* to) {
    std::set<std::int64_t> keys;
    if (const StatementPtr list = prepare(to, "SELECT id FROM keys")) {
        while (sqlite3_step(list.get()) == SQLITE_ROW) {
            keys.insert(sqlite3_column_int64(list.get(), 0));
        }
    }
    const StatementPtr insert =
        prepare(to, "INSERT OR IGNORE INTO vals(seq, key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert) {
        return 0;
    }
    const OwnerCheck isKept = [&](std::optional<std::int64_t> key, std::int64_t) {
        return key && keys.count(*key) != 0;
    };
    std::uint64_t kept = 0;
    for (const auto& [seq, value] : keptRows(values, false, isKept, {})) {
        if (!isKept(value.row.owner, seq)) {
            continue;
        }
        sqlite3_bind_int64(insert.get(), 1, seq);
        sqlite3_bind_int64(insert.get(), 2, *value.row.owner);
        bindBytes(insert.get(), 3, value.row.name);
        bindBytes(insert.get(), 4, value.row.fold);
        sqlite3_bind_int64(insert.get(), 5, value.row.type);
        bindBytes(insert.get(), 6, value.row.data);
        kept += inserted(to, insert.get());
    }
    return kept;
}

// One of the connection's open files, read through SQLite's own file object: the store may have been renamed since
// it was opened, and SQLite's reads see the file as it was found.
DatabasePages::File openedFile(sqlite3_file* file) {
    sqlite3_int64 size = 0;
    if (file == nullptr || file->pMethods == nullptr || file->pMethods->xFileSize(file, &size) != SQLITE_OK ||
        size <= 0) {
        return {};
    }
    return {[file](std::uint64_t offset, std::uint8_t* to, std::size_t count) -> std::size_t {
                const int rc =
                    file->pMethods->xRead(file, to, static_cast<int>(count), static_cast<sqlite3_int64>(offset));
                // A short read fills the rest with zeros, as past the file's end.
                return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? count : 0;
            },
            static_cast<std::uint64_t>(size)};
}

} // namespace

std::uint64_t copyReadable(sqlite3* from, sqlite3* to) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(from, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK) {
        return 0;
    }
    // The write-ahead log, where the connection has one open: its last saves are not yet in the file.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(from, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) {
        log = nullptr;
    }
    const DatabasePages pages(openedFile(file), openedFile(log));
    Found found = readPages(pages);
    assignIndexPages(found);
    returnToOwnIds(found.keys);
    returnToOwnIds(found.values);

    if (sqlite3_exec(to, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 0;
    }
    const std::uint64_t kept = copyKeys(found, to) + copyValues(found.values, to);
    if (sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (sqlite3_get_autocommit(to) == 0) {
            sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return 0;
    }
    return kept;
}

} // namespace plat
