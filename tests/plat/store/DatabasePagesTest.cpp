// Tests of the reader of an SQLite database's own pages: what it reads of SQLite's files, with their write-ahead log,
// must be what SQLite reads of them, whatever the page size and wherever payloads spill; damage loses only what it
// hits.
#include "plat/store/DatabasePages.h"

#include "plat/store/BtreePage.h"
#include "plat/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using plat::BtreePage;
using plat::BtreeReader;
using plat::DatabasePages;
using plat::Record;
using plat::RecordValue;
using testsupport::readFile;

// One text for each stored value, whichever side read it.
std::string text(const RecordValue& value) {
    switch (value.type) {
    case RecordValue::Type::Null:
        return "null";
    case RecordValue::Type::Integer:
        return "int " + std::to_string(value.integer);
    case RecordValue::Type::Real:
        return "real " + std::to_string(value.real);
    case RecordValue::Type::Text:
        return "text " + value.bytes;
    case RecordValue::Type::Blob:
        return "blob " + value.bytes;
    }
    return {};
}

std::string text(sqlite3_stmt* row, int column) {
    RecordValue value;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        value = {RecordValue::Type::Integer, sqlite3_column_int64(row, column), 0, {}};
        break;
    case SQLITE_FLOAT:
        value = {RecordValue::Type::Real, 0, sqlite3_column_double(row, column), {}};
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        const int size = sqlite3_column_bytes(row, column);
        value = {sqlite3_column_type(row, column) == SQLITE_TEXT ? RecordValue::Type::Text : RecordValue::Type::Blob, 0,
                 0, bytes != nullptr ? std::string(bytes, static_cast<size_t>(size)) : std::string()};
        break;
    }
    default:
        break;
    }
    return text(value);
}

// Every table row (its row id and record) and every index record of a database.
struct Contents {
    std::set<std::string> rows;
    std::multiset<std::string> indexed;
    bool operator==(const Contents&) const = default;
};

Contents readPages(const std::string& file, const std::string& log) {
    const DatabasePages pages(DatabasePages::inMemory(file), DatabasePages::inMemory(log));
    BtreeReader reader(pages);
    Contents read;
    for (const std::uint32_t number : pages.heldPages()) {
        const std::optional<BtreePage> page = reader.read(number);
        if (!page || page->kind == BtreePage::Kind::TableInterior) {
            continue;
        }
        for (const plat::BtreeCell& cell : page->cells) {
            std::string line = page->isIndex() ? "" : std::to_string(cell.rowid);
            const std::optional<Record> record = cell.payload ? plat::decodeRecord(*cell.payload) : std::nullopt;
            for (const RecordValue& value : record.value_or(Record{})) {
                line += "|" + text(value);
            }
            if (page->isIndex()) {
                read.indexed.insert(line);
            } else {
                read.rows.insert(line);
            }
        }
    }
    return read;
}

// What SQLite reads of the test's table t, its index and the schema, in the same form.
Contents readSqlite(sqlite3* db) {
    Contents read;
    const auto each = [&](const char* sql, bool withRowid, const std::function<void(const std::string&)>& add) {
        sqlite3_stmt* select = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &select, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::string line = withRowid ? std::to_string(sqlite3_column_int64(select, 0)) : "";
            for (int column = withRowid ? 1 : 0; column < sqlite3_column_count(select); ++column) {
                line += "|" + text(select, column);
            }
            add(line);
        }
        sqlite3_finalize(select);
    };
    each("SELECT rowid, type, name, tbl_name, rootpage, sql FROM sqlite_master", true,
         [&](const std::string& line) { read.rows.insert(line); });
    each("SELECT rowid, b, c FROM t", true, [&](const std::string& line) { read.rows.insert(line); });
    each("SELECT c, b, rowid FROM t", false, [&](const std::string& line) { read.indexed.insert(line); });
    return read;
}

void exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Rows whose values take every integer width and payloads on both sides of where a page of this size spills them.
void fill(sqlite3* db, int first, int count) {
    const std::vector<std::int64_t> integers = {0,
                                                1,
                                                -1,
                                                127,
                                                128,
                                                -129,
                                                32768,
                                                8388608,
                                                2147483648,
                                                140737488355328,
                                                std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min()};
    const std::vector<int> sizes = {0, 1, 100, 470, 480, 500, 1000, 1030, 3000, 4061, 4062, 5000, 9000, 70000};
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t(b, c) VALUES(?1, ?2)", -1, &insert, nullptr), SQLITE_OK);
    for (int i = first; i < first + count; ++i) {
        switch (i % 4) {
        case 0:
            sqlite3_bind_int64(insert, 1, integers[i % integers.size()]);
            break;
        case 1:
            sqlite3_bind_double(insert, 1, i + 0.25);
            break;
        case 2:
            sqlite3_bind_null(insert, 1);
            break;
        default:
            sqlite3_bind_text(insert, 1, "short", -1, SQLITE_STATIC);
        }
        const std::string payload(static_cast<size_t>(sizes[i % sizes.size()]), static_cast<char>('a' + i % 26));
        if (i % 3 == 0) {
            sqlite3_bind_text(insert, 2, payload.c_str(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_blob(insert, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// A database of every page size's spills, checkpointed into its file; then two saves that stay in the log, the second
// of which a damaged frame undoes. The reader sees what SQLite sees at each point: the file alone, the log
// whole, the log with a frame of its last save damaged or a torn frame after it.
TEST(DatabasePagesTest, ReadsEveryRowAndIndexEntryAsSQLiteDoes) {
    for (const int pageSize : {512, 4096, 65536}) {
        SCOPED_TRACE("page size " + std::to_string(pageSize));
        const testsupport::TempFolder folder;
        const std::string path = folder / "db.sqlite3";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        exec(db, "PRAGMA page_size=" + std::to_string(pageSize));
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                 "CREATE TABLE t(b, c); CREATE INDEX tc ON t(c, b)");
        fill(db, 0, 60);
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        const Contents checkpointed = readSqlite(db);
        exec(db, "DELETE FROM t WHERE rowid % 5 = 0; UPDATE t SET c = zeroblob(6000) WHERE rowid % 7 = 1");
        const Contents firstSave = readSqlite(db);
        const std::uint64_t firstLog = plat::fs::fileSize(path + "-wal").value_or(0);
        fill(db, 100, 20);
        const Contents secondSave = readSqlite(db);
        ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        sqlite3_close(db);

        const std::string file = readFile(path);
        const std::string log = readFile(path + "-wal");
        ASSERT_GT(log.size(), 0u);
        EXPECT_EQ(readPages(file, ""), checkpointed);
        EXPECT_EQ(readPages(file, log), secondSave);
        EXPECT_EQ(readPages(file, log + std::string(static_cast<size_t>(pageSize) + 24, '\x5a')), secondSave);
        // A byte of the second save's first page: its frames' checksums no longer hold.
        std::string damaged = log;
        ASSERT_LT(firstLog + 30, damaged.size());
        damaged[firstLog + 30] = static_cast<char>(damaged[firstLog + 30] ^ 1);
        EXPECT_EQ(readPages(file, damaged), firstSave);
    }
}

// Damage to one cell or to a page's count of cells loses that cell at most: the cells beside it read as before, and a
// chain of overflow pages looped back on itself ends.
TEST(DatabasePagesTest, DamageLosesOnlyTheCellItHits) {
    const testsupport::TempFolder folder;
    const std::string path = folder / "db.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA page_size=512; CREATE TABLE t(b, c); CREATE INDEX tc ON t(c, b)");
    exec(db, "INSERT INTO t VALUES(1, 'x'), (2, zeroblob(2000)), (3, 'y')");
    sqlite3_close(db);
    const std::string whole = readFile(path);
    const DatabasePages pages(DatabasePages::inMemory(whole), {});
    BtreeReader reader(pages);
    std::uint32_t leaf = 0;
    std::vector<plat::BtreeCell> cells;
    for (std::uint32_t number = 1; number <= pages.pageCount() && leaf == 0; ++number) {
        const std::optional<BtreePage> page = reader.read(number);
        if (page && page->kind == BtreePage::Kind::TableLeaf && page->cells.size() == 3) {
            leaf = number;
            cells = page->cells;
        }
    }
    ASSERT_NE(leaf, 0u);
    const plat::BtreeCell& spilled = cells[1];
    ASSERT_GE(spilled.overflow.size(), 3u);
    const std::uint64_t leafAt = (leaf - 1) * 512ull;
    const auto setBigEndian = [](std::string& bytes, std::uint64_t at, std::uint32_t value, int size) {
        for (int i = size - 1; i >= 0; --i, value >>= 8) {
            bytes[at + static_cast<std::uint64_t>(i)] = static_cast<char>(value & 0xff);
        }
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool spilledKept;
    };
    const Case cases[] = {
        {"the chain looped back",
         [&](std::string& bytes) { setBigEndian(bytes, (spilled.overflow[2] - 1) * 512ull, spilled.overflow[0], 4); },
         false},
        {"a payload longer than the file", [&](std::string& bytes) { bytes[leafAt + spilled.offset] = '\xff'; }, false},
        {"the cell count too high", [&](std::string& bytes) { setBigEndian(bytes, leafAt + 3, 40, 2); }, true},
        {"the cell count past the page", [&](std::string& bytes) { setBigEndian(bytes, leafAt + 3, 60000, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        c.damage(bytes);
        const DatabasePages damaged(DatabasePages::inMemory(bytes), {});
        BtreeReader damagedReader(damaged);
        const std::optional<BtreePage> page = damagedReader.read(leaf);
        ASSERT_TRUE(page);
        // Damage may make the page show cells that are not there; the ones that are read as before.
        for (const plat::BtreeCell& cell : cells) {
            const auto found = std::find_if(page->cells.begin(), page->cells.end(),
                                            [&](const plat::BtreeCell& read) { return read.offset == cell.offset; });
            if (cell.offset == spilled.offset && !c.spilledKept) {
                EXPECT_TRUE(found == page->cells.end() || !found->payload);
                continue;
            }
            ASSERT_NE(found, page->cells.end()) << cell.rowid;
            EXPECT_EQ(found->payload, cell.payload) << cell.rowid;
            EXPECT_EQ(found->rowid, cell.rowid);
        }
    }
}

} // namespace
