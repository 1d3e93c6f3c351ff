// A damaged page ends a scan of its table, but SQLite still finds the rows on the pages after it by their row ids, and
// an index kept on a page of its own still holds what it covers of the rows it indexes. Salvage reads both ways.
#include "plat/KeyStoreSalvage.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace plat {

namespace {

constexpr std::int64_t kLowestRow = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighestRow = std::numeric_limits<std::int64_t>::max();

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ValueDeleter {
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
// A column's value as read, its type and all.
using ValuePtr = std::unique_ptr<sqlite3_value, ValueDeleter>;

StatementPtr prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return StatementPtr(statement);
}

// Starts the read of select (its first column the row id, its one parameter the lowest row id to read) at from, and
// returns the first step's outcome.
int readFrom(sqlite3_stmt* select, std::int64_t from) {
    sqlite3_reset(select);
    sqlite3_bind_int64(select, 1, from);
    return sqlite3_step(select);
}

// Whether a read from there reaches its first row, or the end, without meeting damage.
bool readableFrom(sqlite3_stmt* select, std::int64_t from) {
    const int rc = readFrom(select, from);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Row ids as offsets, so that a distance across the whole range does not overflow.
std::uint64_t distance(std::int64_t from, std::int64_t to) {
    return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

std::int64_t advance(std::int64_t from, std::uint64_t by) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + by);
}

// The lowest row id above damaged (where a read met damage) from which a read gets through, or nothing. Doubling steps
// get past damage of any width in few reads; narrowing then goes back to the first row id past it, so that no row on
// the pages after the damage is passed over. Both are bounded by the row ids' range: at most 64 reads each.
std::optional<std::int64_t> resumeAfter(sqlite3_stmt* select, std::int64_t damaged) {
    const std::uint64_t room = distance(damaged, kHighestRow);
    std::int64_t failed = damaged;
    std::int64_t readable = damaged;
    for (std::uint64_t step = 1; readable == damaged; step = step > room - step ? room : step * 2) {
        if (failed == kHighestRow) {
            return std::nullopt;
        }
        const std::int64_t probe = advance(damaged, step);
        (readableFrom(select, probe) ? readable : failed) = probe;
    }
    while (distance(failed, readable) > 1) {
        const std::int64_t middle = advance(failed, distance(failed, readable) / 2);
        (readableFrom(select, middle) ? readable : failed) = middle;
    }
    return readable;
}

// Hands every row of select that can still be read to onRow, in row id order. True when damage was met.
template <typename OnRow>
bool readPastDamage(sqlite3_stmt* select, OnRow onRow) {
    bool damaged = false;
    std::int64_t from = kLowestRow;
    int rc = readFrom(select, from);
    for (;;) {
        // Past the last row read, or where the read began when it met damage at once.
        std::int64_t failed = from;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(select)) {
            failed = sqlite3_column_int64(select, 0);
            onRow(select);
        }
        if (rc == SQLITE_DONE) {
            return damaged;
        }
        damaged = true;
        const std::optional<std::int64_t> resume = resumeAfter(select, failed);
        if (!resume) {
            return damaged;
        }
        from = *resume;
        rc = readFrom(select, from);
    }
}

struct KeyRow {
    ValuePtr parent;
    ValuePtr name;
    ValuePtr fold;
};

// The keys by id: their table's rows that can be read, and where it is damaged, those its index still holds.
std::map<std::int64_t, KeyRow> readableKeys(sqlite3* from) {
    std::map<std::int64_t, KeyRow> keys;
    const StatementPtr table = prepare(from, "SELECT id, parent, name, fold FROM keys NOT INDEXED WHERE id >= ?1 "
                                             "ORDER BY id");
    if (table && !readPastDamage(table.get(), [&](sqlite3_stmt* row) {
            keys[sqlite3_column_int64(row, 0)] = {ValuePtr(sqlite3_value_dup(sqlite3_column_value(row, 1))),
                                                  ValuePtr(sqlite3_value_dup(sqlite3_column_value(row, 2))),
                                                  ValuePtr(sqlite3_value_dup(sqlite3_column_value(row, 3)))};
        })) {
        return keys;
    }
    // The index holds each key's id, parent and folded name: all a key needs but its name as written.
    const StatementPtr index =
        prepare(from, "SELECT id, parent, fold FROM keys INDEXED BY sqlite_autoindex_keys_1 ORDER BY parent, fold");
    if (index) {
        while (sqlite3_step(index.get()) == SQLITE_ROW) {
            KeyRow& key = keys[sqlite3_column_int64(index.get(), 0)];
            if (!key.fold) {
                key.parent.reset(sqlite3_value_dup(sqlite3_column_value(index.get(), 1)));
                key.fold.reset(sqlite3_value_dup(sqlite3_column_value(index.get(), 2)));
                key.name.reset(sqlite3_value_dup(sqlite3_column_value(index.get(), 2)));
            }
        }
    }
    return keys;
}

// Inserts the keys in id order, so that each parent goes in before its children. A key is made after its parent, so
// one whose parent id is not below its own is damage (a loop of keys, a second root) and is left out; so is one
// whose parent is lost, which the fresh store's foreign key refuses.
std::uint64_t copyKeys(sqlite3* from, sqlite3* to) {
    const StatementPtr insert = prepare(to, "INSERT OR IGNORE INTO keys(id, parent, name, fold)"
                                            " SELECT ?1, ?2, ?3, ?4 WHERE ?2 < ?1");
    if (!insert) {
        return 0;
    }
    std::uint64_t kept = 0;
    for (const auto& [id, key] : readableKeys(from)) {
        if (!key.fold || !key.name) {
            continue;
        }
        sqlite3_bind_int64(insert.get(), 1, id);
        sqlite3_bind_value(insert.get(), 2, key.parent.get());
        sqlite3_bind_value(insert.get(), 3, key.name.get());
        sqlite3_bind_value(insert.get(), 4, key.fold.get());
        if (sqlite3_step(insert.get()) == SQLITE_DONE && sqlite3_changes(to) > 0) {
            ++kept;
        }
        sqlite3_reset(insert.get());
    }
    return kept;
}

// The values' index holds neither type nor data, so values come from their table alone; one whose key is lost is
// refused by the fresh store's foreign key, and never finds another key under that id.
std::uint64_t copyValues(sqlite3* from, sqlite3* to) {
    const StatementPtr select =
        prepare(from, "SELECT seq, key, name, fold, type, data FROM vals NOT INDEXED WHERE seq >= ?1 ORDER BY seq");
    const StatementPtr insert =
        prepare(to, "INSERT OR IGNORE INTO vals(seq, key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!select || !insert) {
        return 0;
    }
    std::uint64_t kept = 0;
    readPastDamage(select.get(), [&](sqlite3_stmt* row) {
        for (int column = 0; column < 6; ++column) {
            sqlite3_bind_value(insert.get(), column + 1, sqlite3_column_value(row, column));
        }
        if (sqlite3_step(insert.get()) == SQLITE_DONE && sqlite3_changes(to) > 0) {
            ++kept;
        }
        sqlite3_reset(insert.get());
    });
    return kept;
}

} // namespace

std::uint64_t copyReadable(sqlite3* from, sqlite3* to) {
    sqlite3_exec(to, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::uint64_t kept = copyKeys(from, to) + copyValues(from, to);
    if (sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (sqlite3_get_autocommit(to) == 0) {
            sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return 0;
    }
    return kept;
}

} // namespace plat
