// The repair of a finished player's store, swept over damage that leaves every row's cell whole (each byte of the root
// and the first leaf of the keys' index and of the values' index set to a few values, and each page's type byte set to
// every kind of page and to none), and over damage to each byte of its pages' structure, which may cost only the row
// whose cell pointer or row id holds it. Whatever the damage, the next start holds every other key and value as they
// were written, under their own ids, keys, names and letter case, and the start after it finds nothing more to tell.
#include "plat/store/BtreePage.h"
#include "plat/store/DatabasePages.h"
#include "plat/store/KeyStore.h"
#include "plat/store/StoreLayout.h"
#include "tests/support/FinishedStoryStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StoreDamage.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plat::KeyStore;
using testsupport::TempFolder;

constexpr const char* kSweptStoreName = "registry.sqlite3";
using plat::layout::kKeysIndex;
using plat::layout::kValuesIndex;

std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(byte) >> 4];
        hex += kDigits[static_cast<unsigned char>(byte) & 15];
    }
    return hex;
}

// The bytes of a column as SQLite reads them, written out so that any difference shows.
std::string hexOf(sqlite3_stmt* row, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return hexOf(bytes != nullptr ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(row, column))) : "");
}

// Every key ("k id: parent name fold") and value ("v seq: key name fold type data") of the closed store at path, by
// id, as SQLite reads them.
std::map<std::string, std::string> rowsById(const std::string& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const auto& [table, sql] : {std::pair{"k ", "SELECT id, coalesce(parent, 0), name, fold FROM keys"},
                                         std::pair{"v ", "SELECT seq, key, name, fold, type, data FROM vals"}}) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
            while (sqlite3_step(select) == SQLITE_ROW) {
                std::string row = std::to_string(sqlite3_column_int64(select, 1));
                for (int column = 2; column < sqlite3_column_count(select); ++column) {
                    row += ' ' + (sqlite3_column_type(select, column) == SQLITE_INTEGER
                                      ? std::to_string(sqlite3_column_int64(select, column))
                                      : hexOf(select, column));
                }
                rows[table + std::to_string(sqlite3_column_int64(select, 0))] = row;
            }
            sqlite3_finalize(select);
        }
    }
    sqlite3_close(db);
    return rows;
}

// Bytes of the file set to others.
struct Damage {
    std::uint64_t at = 0;
    std::string bytes;
    // The id of the row ("k 4", "v 17") whose cell or cell pointer holds the bytes, which alone may be lost; empty
    // where they belong to no row.
    std::string row;
};

// The finished story's store that the game's own tests and the benchmark start on, written once for all sweeps.
struct Fixture {
    std::string bytes;
    std::map<std::string, std::string> rows;
    // The leaf that holds the key "software", and each index's root and first leaf.
    int keysPage = 0;
    int keysIndexRoot = 0;
    int keysIndexLeaf = 0;
    int valuesIndexRoot = 0;
    int valuesIndexLeaf = 0;
    int pages = 0;
};

const Fixture& fixture() {
    static const Fixture built = [] {
        TempFolder folder;
        const std::string path = folder / kSweptStoreName;
        EXPECT_TRUE(testsupport::writeFinishedStory(path));
        Fixture made{testsupport::readFile(path),
                     rowsById(path),
                     testsupport::pageOfRow(path, "software"),
                     testsupport::rootPage(path, kKeysIndex),
                     testsupport::firstLeafPage(path, kKeysIndex),
                     testsupport::rootPage(path, kValuesIndex),
                     testsupport::firstLeafPage(path, kValuesIndex)};
        made.pages = static_cast<int>(made.bytes.size() / testsupport::kStorePageSize);
        return made;
    }();
    return built;
}

std::uint64_t pageStart(int page) {
    return static_cast<std::uint64_t>(page - 1) * testsupport::kStorePageSize;
}

// The free space of a b-tree page (below its first), between its cell pointers and its cells: [from, to). Free blocks
// that a page split left among its cells are not counted.
std::pair<std::uint64_t, std::uint64_t> freeSpaceOf(int page) {
    const auto byte = [&](std::uint64_t at) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(fixture().bytes[pageStart(page) + at]));
    };
    const std::uint64_t header = byte(0) == static_cast<std::uint8_t>(plat::BtreePage::Kind::IndexInterior) ||
                                         byte(0) == static_cast<std::uint8_t>(plat::BtreePage::Kind::TableInterior)
                                     ? 12
                                     : 8;
    return {header + 2 * (byte(3) << 8 | byte(4)), byte(5) << 8 | byte(6)};
}

// Each byte of the page's header, cell pointers and cells set to itself with its lowest bit flipped, to no bits and
// to all bits. Its free space, which nothing reads, is set whole to noise, zeros and ones instead of byte by byte.
std::vector<Damage> everyByteOf(int page) {
    const auto [freeFrom, freeTo] = freeSpaceOf(page);
    std::vector<Damage> damage;
    for (std::uint64_t at = 0; at < testsupport::kStorePageSize; ++at) {
        if (at >= freeFrom && at < freeTo) {
            continue;
        }
        const auto byte = static_cast<unsigned char>(fixture().bytes[pageStart(page) + at]);
        const std::set<unsigned char> values{static_cast<unsigned char>(byte ^ 0x01), 0x00, 0xff};
        for (const unsigned char value : values) {
            if (value != byte) {
                damage.push_back({pageStart(page) + at, std::string(1, static_cast<char>(value)), {}});
            }
        }
    }
    for (const std::string& fill : {testsupport::noise(freeTo - freeFrom), std::string(freeTo - freeFrom, '\0'),
                                    std::string(freeTo - freeFrom, '\xff')}) {
        damage.push_back({pageStart(page) + freeFrom, fill, {}});
    }
    return damage;
}

// Each page's type byte set to each kind of b-tree page and to two that are none.
std::vector<Damage> everyTypeByte() {
    std::vector<Damage> damage;
    for (int page = 1; page <= fixture().pages; ++page) {
        // The first page starts with the database's header.
        const std::uint64_t at = pageStart(page) + (page == 1 ? 100 : 0);
        for (const unsigned char kind : {0, 2, 5, 10, 13, 255}) {
            if (kind != static_cast<unsigned char>(fixture().bytes[at])) {
                damage.push_back({at, std::string(1, static_cast<char>(kind)), {}});
            }
        }
    }
    return damage;
}

// The cases of a sweep are split among a few ctest entries, each taking every parts-th case from part on, so that no
// entry runs for minutes on a slow machine.
struct Sweep {
    const char* name;
    std::function<std::vector<Damage>()> damage;
    int part = 0;
    int parts = 1;
};

void PrintTo(const Sweep& sweep, std::ostream* out) {
    *out << sweep.name << ", part " << sweep.part + 1 << " of " << sweep.parts;
}

// What the start after the damage left in the store that differs from the rows expected, and what the next start found
// to tell; empty when the store holds the rows expected and the next start finds nothing to tell.
// own: the one row that may be lost, or kept with its owner and folded name but another name (taken from its index
// entry alone).
std::string startTwice(const std::string& path, const std::map<std::string, std::string>& expected = fixture().rows,
                       const std::string& own = {}) {
    KeyStore::ProgramStore first = KeyStore::openForProgram(path);
    if (first.inMemory) {
        return "the store went into memory: " + first.problem;
    }
    if (!first.problem.empty()) {
        first.store->noticeTold();
    }
    first.store.reset();
    const std::map<std::string, std::string> kept = rowsById(path);
    std::ostringstream wrong;
    // A row's owner and folded name, the first and third of its columns.
    const auto ownerAndFold = [](const std::string& row) {
        std::istringstream columns(row);
        std::string owner;
        std::string name;
        std::string fold;
        columns >> owner >> name >> fold;
        return owner + ' ' + fold;
    };
    for (const auto& [id, row] : expected) {
        const auto found = kept.find(id);
        if (id == own && (found == kept.end() || ownerAndFold(found->second) == ownerAndFold(row))) {
            continue;
        }
        if (found == kept.end()) {
            wrong << id << " lost (" << row << "); ";
        } else if (found->second != row) {
            wrong << id << " is " << found->second << ", was " << row << "; ";
        }
    }
    for (const auto& [id, row] : kept) {
        // A value whose own row id was damaged and that was the last of its table keeps its key and name under another
        // id: nothing tells which of its row and its index entry holds the id as written.
        const bool ownRenumbered = !own.empty() && kept.count(own) == 0 && id[0] == own[0] &&
                                   ownerAndFold(row) == ownerAndFold(expected.at(own));
        if (expected.count(id) == 0 && !ownRenumbered) {
            wrong << id << " made up (" << row << "); ";
        }
    }
    const KeyStore::ProgramStore next = KeyStore::openForProgram(path);
    if (!next.problem.empty() || next.inMemory) {
        wrong << "the next start: " << next.problem;
    }
    return wrong.str();
}

// The id ("k 4", "v 17") of the fixture's row whose folded name is fold, or empty.
std::string rowNamed(char table, const std::string& fold) {
    for (const auto& [id, row] : fixture().rows) {
        std::istringstream columns(row);
        std::string owner;
        std::string name;
        std::string folded;
        columns >> owner >> name >> folded;
        if (id[0] == table && folded == hexOf(fold)) {
            return id;
        }
    }
    ADD_FAILURE() << fold << " not found";
    return std::string();
}

// Where in the fixture's file the row id of a key's row lies: in its cell on the keys' page, a varint after the
// payload's size.
std::uint64_t rowIdOfKeyAt(std::int64_t key) {
    const plat::DatabasePages pages(plat::DatabasePages::inMemory(fixture().bytes), {});
    plat::BtreeReader reader(pages);
    const std::optional<plat::BtreePage> read = reader.read(static_cast<std::uint32_t>(fixture().keysPage));
    for (const plat::BtreeCell& cell : read ? read->cells : std::vector<plat::BtreeCell>()) {
        if (cell.rowid == key) {
            return pageStart(fixture().keysPage) + cell.offset + 1;
        }
    }
    ADD_FAILURE() << "no row of key " << key;
    return 0;
}

// One key's row id damaged in its index entry or in its row, the two places that hold it (set to 0 or 127, which name
// no row): the row id that the key's children and values name wins, and the key keeps its name as written. A value of
// a type that the store never writes (as flipped bits leave it) is damage, dropped when the store is repaired.
TEST(SalvageTest, ADamagedRowIdOrValueTypeCostsNoOtherRow) {
    const std::string software = rowNamed('k', "software");
    const std::int64_t key = std::stoll(software.substr(2));
    const std::string coins = rowNamed('v', "stars");
    std::map<std::string, std::string> withoutCoins = fixture().rows;
    withoutCoins.erase(coins);
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        const std::map<std::string, std::string>& expected;
    };
    const auto setRowId = [&](bool inTheIndex, char id) {
        return [=](const std::string& path) {
            const std::uint64_t at =
                inTheIndex ? testsupport::entryRowIdAt(path, kKeysIndex, "software") : rowIdOfKeyAt(key);
            ASSERT_GT(at, 0u);
            ASSERT_TRUE(testsupport::overwrite(path, at, std::string(1, id)));
        };
    };
    const Case cases[] = {
        {"the index entry's row id set to 0", setRowId(true, 0), fixture().rows},
        {"the index entry's row id set to 127", setRowId(true, 127), fixture().rows},
        {"the row's id set to 0", setRowId(false, 0), fixture().rows},
        {"the row's id set to 127", setRowId(false, 127), fixture().rows},
        {"a value's type -111 beside a damaged index page",
         [&](const std::string& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             const std::string update = "UPDATE vals SET type = -111 WHERE seq = " + coins.substr(2);
             EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
             ASSERT_TRUE(testsupport::damagePage(path, fixture().valuesIndexLeaf));
         },
         withoutCoins},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kSweptStoreName;
        std::ofstream(path, std::ios::binary) << fixture().bytes;
        c.damage(path);
        EXPECT_EQ(startTwice(path, c.expected), "");
    }
}

class SalvageSweepTest : public testing::TestWithParam<Sweep> {};

// The table ('k' for keys, 'v' for values) whose rows each b-tree page of the story's store holds or indexes, from
// the roots its schema names down.
std::map<std::uint32_t, char> tableOfPages(plat::BtreeReader& reader) {
    TempFolder folder;
    const std::string path = folder / kSweptStoreName;
    std::ofstream(path, std::ios::binary) << fixture().bytes;
    std::map<std::uint32_t, char> tables;
    for (const auto& [tree, table] :
         {std::pair{"keys", 'k'}, std::pair{kKeysIndex, 'k'}, std::pair{"vals", 'v'}, std::pair{kValuesIndex, 'v'}}) {
        std::vector<std::uint32_t> next{static_cast<std::uint32_t>(testsupport::rootPage(path, tree))};
        while (!next.empty()) {
            const std::uint32_t number = next.back();
            next.pop_back();
            const std::optional<plat::BtreePage> page = reader.read(number);
            if (page && tables.emplace(number, table).second && !page->isLeaf()) {
                for (const plat::BtreeCell& cell : page->cells) {
                    next.push_back(cell.leftChild);
                }
                next.push_back(page->rightChild);
            }
        }
    }
    return tables;
}

// How many bytes the varint at bytes[at] takes.
std::uint64_t varintSize(const std::string& bytes, std::uint64_t at) {
    std::uint64_t size = 1;
    while (size < 9 && (static_cast<unsigned char>(bytes[at + size - 1]) & 0x80) != 0) {
        ++size;
    }
    return size;
}

// Every byte of the story's store that gives its pages their structure, each set to itself with its lowest bit
// flipped, to no bits and to all bits: the database's header, each page's header, each cell pointer and each row id.
std::vector<Damage> everyStructuralByte() {
    const std::string& bytes = fixture().bytes;
    const plat::DatabasePages pages(plat::DatabasePages::inMemory(bytes), {});
    plat::BtreeReader reader(pages);
    const std::map<std::uint32_t, char> tables = tableOfPages(reader);
    std::vector<Damage> damage;
    const auto setEachByte = [&](std::uint64_t from, std::uint64_t size, const std::string& row) {
        for (std::uint64_t at = from; at < from + size; ++at) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            for (const unsigned char value :
                 std::set<unsigned char>{static_cast<unsigned char>(byte ^ 0x01), 0x00, 0xff}) {
                if (value != byte) {
                    damage.push_back({at, std::string(1, static_cast<char>(value)), row});
                }
            }
        }
    };
    setEachByte(0, plat::DatabasePages::kHeaderSize, "");
    for (const auto& [number, table] : tables) {
        const std::optional<plat::BtreePage> page = reader.read(number);
        const std::uint64_t start = pageStart(static_cast<int>(number)) + plat::DatabasePages::btreeHeaderAt(number);
        const std::uint64_t header = page->isLeaf() ? 8 : 12;
        setEachByte(start, header, "");
        for (size_t i = 0; i < page->cells.size(); ++i) {
            const plat::BtreeCell& cell = page->cells[i];
            const std::uint64_t at = pageStart(static_cast<int>(number)) + cell.offset;
            std::string row;
            if (page->kind == plat::BtreePage::Kind::TableLeaf) {
                row = std::string(1, table) + ' ' + std::to_string(cell.rowid);
            } else if (const std::optional<plat::Record> entry = plat::decodeRecord(cell.payload.value_or(""))) {
                row = std::string(1, table) + ' ' + std::to_string(entry->back().integer);
            }
            setEachByte(start + header + 2 * i, 2, row);
            if (page->kind == plat::BtreePage::Kind::TableLeaf) {
                const std::uint64_t rowidAt = at + varintSize(bytes, at);
                setEachByte(rowidAt, varintSize(bytes, rowidAt), row);
            } else if (page->kind == plat::BtreePage::Kind::TableInterior) {
                setEachByte(at + 4, varintSize(bytes, at + 4), row);
            }
        }
    }
    return damage;
}

TEST_P(SalvageSweepTest, EveryWholeRowIsKeptAsItWasWritten) {
    // Thousands of repairs would each wait on the disk's flushes: the stores live in memory where the system has a
    // folder there.
    std::error_code error;
    const testsupport::ScopedEnv inMemory("TMPDIR", std::filesystem::is_directory("/dev/shm", error) &&
                                                            ::access("/dev/shm", W_OK) == 0
                                                        ? std::optional<std::string>("/dev/shm")
                                                        : std::getenv("TMPDIR"));
    const Sweep& sweep = GetParam();
    const std::vector<Damage> damage = sweep.damage();
    ASSERT_FALSE(damage.empty());
    int cases = 0;
    int failed = 0;
    for (size_t i = static_cast<size_t>(sweep.part); i < damage.size(); i += static_cast<size_t>(sweep.parts)) {
        const Damage& one = damage[i];
        TempFolder folder;
        const std::string path = folder / kSweptStoreName;
        std::string bytes = fixture().bytes;
        bytes.replace(one.at, one.bytes.size(), one.bytes);
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string wrong = startTwice(path, fixture().rows, one.row);
        ++cases;
        // The first few cases that fail are enough to tell what went wrong.
        if (!wrong.empty() && ++failed <= 5) {
            ADD_FAILURE() << "page " << one.at / testsupport::kStorePageSize + 1 << " byte "
                          << one.at % testsupport::kStorePageSize << " set to "
                          << int(static_cast<unsigned char>(one.bytes[0])) << (one.bytes.size() > 1 ? " and on" : "")
                          << ": " << wrong;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << cases << " cases";
}

// A store written where SQLite leaves freed content in place (its default, though this system's library zeroes it):
// 400 rows added and deleted, their content left on the pages the freelist holds and beside the live cells of others.
// Whatever damage makes the store repaired, none of them comes back.
TEST(SalvageTest, NoDeletedRowComesBack) {
    TempFolder written;
    const std::string store = written / kSweptStoreName;
    std::ofstream(store, std::ios::binary) << fixture().bytes;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    // 100 keys below the root, and 300 values of the player's own record.
    const std::string add =
        "PRAGMA secure_delete=OFF; BEGIN;"
        " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
        " INSERT INTO keys(parent, name, fold) SELECT 1, CAST('gone' || i AS BLOB), CAST('gone' || i AS BLOB) FROM n;"
        " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
        " INSERT INTO vals(key, name, fold, type, data) SELECT (SELECT key FROM vals WHERE"
        " CAST(name AS TEXT) = 'heromodeunlocked'), CAST('gone' || i AS BLOB), CAST('gone' || i AS BLOB), 4,"
        " x'01020304' FROM n;"
        " COMMIT;"
        " DELETE FROM vals WHERE CAST(name AS TEXT) LIKE 'gone%';"
        " DELETE FROM keys WHERE CAST(name AS TEXT) LIKE 'gone%';";
    ASSERT_EQ(sqlite3_exec(db, add.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_NE(testsupport::readFile(store).find("gone99"), std::string::npos) << "the deleted rows were zeroed";
    ASSERT_TRUE(rowsById(store) == fixture().rows) << "the rows added are not all deleted";
    const auto setCellCount = [](int page) {
        return [page](const std::string& path) {
            ASSERT_TRUE(testsupport::overwrite(path, pageStart(page) + 3, std::string(2, '\0')));
        };
    };
    const auto damagePage = [](int page) {
        return [page](const std::string& path) { ASSERT_TRUE(testsupport::damagePage(path, page)); };
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const Case cases[] = {
        {"noise over the keys' index root", damagePage(testsupport::rootPage(store, kKeysIndex))},
        {"noise over the values' index root", damagePage(testsupport::rootPage(store, kValuesIndex))},
        {"the first keys leaf's cell count 0", setCellCount(testsupport::firstLeafPage(store, "keys"))},
        {"the first values leaf's cell count 0", setCellCount(testsupport::firstLeafPage(store, "vals"))},
        {"the first keys index leaf's cell count 0", setCellCount(testsupport::firstLeafPage(store, kKeysIndex))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kSweptStoreName;
        std::filesystem::copy_file(store, path);
        c.damage(path);
        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_FALSE(opened.inMemory) << opened.problem;
        EXPECT_NE(opened.problem, "") << "the damage went unseen";
        opened.store.reset();
        for (const auto& [id, row] : rowsById(path)) {
            EXPECT_EQ(fixture().rows.count(id), 1u) << id << " came back: " << row;
        }
    }
}

std::vector<Damage> keysIndex() {
    std::vector<Damage> damage = everyByteOf(fixture().keysIndexRoot);
    const std::vector<Damage> leaf = everyByteOf(fixture().keysIndexLeaf);
    damage.insert(damage.end(), leaf.begin(), leaf.end());
    return damage;
}

std::vector<Damage> valuesIndex() {
    std::vector<Damage> damage = everyByteOf(fixture().valuesIndexRoot);
    const std::vector<Damage> leaf = everyByteOf(fixture().valuesIndexLeaf);
    damage.insert(damage.end(), leaf.begin(), leaf.end());
    return damage;
}

INSTANTIATE_TEST_SUITE_P(KeysIndex1, SalvageSweepTest, testing::Values(Sweep{"the keys' index", keysIndex, 0, 3}));
INSTANTIATE_TEST_SUITE_P(KeysIndex2, SalvageSweepTest, testing::Values(Sweep{"the keys' index", keysIndex, 1, 3}));
INSTANTIATE_TEST_SUITE_P(KeysIndex3, SalvageSweepTest, testing::Values(Sweep{"the keys' index", keysIndex, 2, 3}));
INSTANTIATE_TEST_SUITE_P(ValuesIndex1, SalvageSweepTest,
                         testing::Values(Sweep{"the values' index", valuesIndex, 0, 3}));
INSTANTIATE_TEST_SUITE_P(ValuesIndex2, SalvageSweepTest,
                         testing::Values(Sweep{"the values' index", valuesIndex, 1, 3}));
INSTANTIATE_TEST_SUITE_P(ValuesIndex3, SalvageSweepTest,
                         testing::Values(Sweep{"the values' index", valuesIndex, 2, 3}));
INSTANTIATE_TEST_SUITE_P(TypeBytes, SalvageSweepTest, testing::Values(Sweep{"every page's type byte", everyTypeByte}));

// The structure sweep, the longest, in parts that ctest runs side by side.
INSTANTIATE_TEST_SUITE_P(Structure1, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 0, 6}));
INSTANTIATE_TEST_SUITE_P(Structure2, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 1, 6}));
INSTANTIATE_TEST_SUITE_P(Structure3, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 2, 6}));
INSTANTIATE_TEST_SUITE_P(Structure4, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 3, 6}));
INSTANTIATE_TEST_SUITE_P(Structure5, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 4, 6}));
INSTANTIATE_TEST_SUITE_P(Structure6, SalvageSweepTest,
                         testing::Values(Sweep{"every structural byte", everyStructuralByte, 5, 6}));

} // namespace
