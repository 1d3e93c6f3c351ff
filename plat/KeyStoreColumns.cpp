// The layout's columns, held against PRAGMA table_info, and ALTER TABLE's own renaming on a copy of the store.
#include "plat/KeyStoreColumns.h"

#include "plat/FileSystem.h"

#include <algorithm>
#include <span>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace plat {

namespace {

// One column as this layout creates it; key is true for a column of the primary key, which
// table_info reports as a nonzero pk.
struct LayoutColumn {
    const char* name;
    const char* type;
    bool notNull;
    bool key;
};

// The order is the table's column order: both tableOfOtherColumns and renamesBack compare found
// and expected columns position by position.
constexpr LayoutColumn kKeyColumns[] = {
    {"id", "INTEGER", false, true},
    {"parent", "INTEGER", false, false},
    {"name", "BLOB", true, false},
    {"fold", "BLOB", true, false},
};
constexpr LayoutColumn kValueColumns[] = {
    {"seq", "INTEGER", false, true}, {"key", "INTEGER", true, false},  {"name", "BLOB", true, false},
    {"fold", "BLOB", true, false},   {"type", "INTEGER", true, false}, {"data", "BLOB", true, false},
};

struct LayoutTable {
    const char* name;
    const char* columnsSql;
    std::span<const LayoutColumn> columns;
};

// tableOfOtherColumns checks the tables in this order, so a store where both differ is reported as
// "keys".
constexpr LayoutTable kLayoutTables[] = {
    {"keys", "SELECT name, type, \"notnull\", pk FROM pragma_table_info('keys')", kKeyColumns},
    {"vals", "SELECT name, type, \"notnull\", pk FROM pragma_table_info('vals')", kValueColumns},
};

struct FoundColumn {
    std::string name;
    std::string type;
    bool notNull = false;
    bool key = false;
};

// SQLite's names and types ignore the letter case of ASCII letters.
bool sameWord(std::string_view found, std::string_view expected) {
    return fs::equalsIgnoringAsciiCase(found, expected);
}

bool alikeButName(const FoundColumn& found, const LayoutColumn& expected) {
    return sameWord(found.type, expected.type) && found.notNull == expected.notNull && found.key == expected.key;
}

bool isLayoutColumn(const FoundColumn& found, const LayoutColumn& expected) {
    return sameWord(found.name, expected.name) && alikeButName(found, expected);
}

// A table that does not exist lists no rows and gives an empty vector, which later fails the count
// check. Nothing is returned only when the query cannot be prepared or a step ends in an error
// rather than SQLITE_DONE.
std::optional<std::vector<FoundColumn>> readColumns(sqlite3* db, const LayoutTable& table) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, table.columnsSql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::vector<FoundColumn> columns;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // A null text is read as an empty string, so it simply fails to match any layout name
            // or type.
            return bytes != nullptr ? std::string(bytes) : std::string();
        };
        columns.push_back(
            {text(0), text(1), sqlite3_column_int(statement, 2) != 0, sqlite3_column_int(statement, 3) != 0});
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return columns;
}

// The statements that name the table's renamed columns back; none where a column differs otherwise.
std::vector<std::string> renamesBack(const std::vector<FoundColumn>& found, const LayoutTable& table) {
    // A column added or dropped is not a rename, so the table gets no statements at all.
    if (found.size() != table.columns.size()) {
        return {};
    }
    const auto foundNamed = [&](std::string_view name) {
        return std::any_of(found.begin(), found.end(), [&](const FoundColumn& c) { return sameWord(c.name, name); });
    };
    const auto layoutNamed = [&](std::string_view name) {
        return std::any_of(table.columns.begin(), table.columns.end(),
                           [&](const LayoutColumn& c) { return sameWord(name, c.name); });
    };
    std::vector<std::string> renames;
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundColumn& column = found[i];
        const LayoutColumn& expected = table.columns[i];
        // A single position that differs in type, NOT NULL or key drops every rename of this
        // table.
        if (!alikeButName(column, expected)) {
            return {};
        }
        if (sameWord(column.name, expected.name)) {
            continue;
        }
        // This refuses a swap or a clash. For example, with vals holding "fold" where "name"
        // belongs and "name" where "fold" belongs, layoutNamed("fold") is true, so nothing is
        // renamed and the columns are never read under each other's names.
        if (foundNamed(expected.name) || layoutNamed(column.name)) {
            return {};
        }
        // %w doubles any double quote inside the found name, which sits within quotes. The table
        // and layout names are constants from the tables above.
        char* const sql = sqlite3_mprintf("ALTER TABLE %s RENAME COLUMN \"%w\" TO %s", table.name, column.name.c_str(),
                                          expected.name);
        // An allocation that fails drops the whole table's renames rather than leaving only some
        // of them in place.
        if (sql == nullptr) {
            return {};
        }
        renames.emplace_back(sql);
        sqlite3_free(sql);
    }
    return renames;
}

} // namespace

void SqliteCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

std::optional<std::string> tableOfOtherColumns(sqlite3* db) {
    for (const LayoutTable& table : kLayoutTables) {
        const std::optional<std::vector<FoundColumn>> found = readColumns(db, table);
        if (!found) {
            return std::nullopt;
        }
        // The four-iterator std::equal also fails when the counts differ, so an extra or missing
        // column counts as another layout.
        if (!std::equal(found->begin(), found->end(), table.columns.begin(), table.columns.end(), isLayoutColumn)) {
            return table.name;
        }
    }
    return std::string();
}

SqliteConnection withLayoutNames(sqlite3* from) {
    std::vector<std::string> renames;
    for (const LayoutTable& table : kLayoutTables) {
        // A table whose columns cannot be listed adds no renames, but the other table can still be
        // renamed back.
        if (const std::optional<std::vector<FoundColumn>> found = readColumns(from, table)) {
            const std::vector<std::string> tableRenames = renamesBack(*found, table);
            renames.insert(renames.end(), tableRenames.begin(), tableRenames.end());
        }
    }
    // When nothing was renamed, no copy is made, and the caller goes on reading from directly.
    if (renames.empty()) {
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned before the result is checked, so one that a failed open still hands back
    // is closed as well.
    SqliteConnection copy(db);
    if (opened != SQLITE_OK) {
        return nullptr;
    }
    // Page by page: a damaged page is copied as it is, for the salvage to read past.
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", from, "main");
    // A step count of -1 copies every page in one go. A backup that could not be started counts as
    // a failed copy.
    const int stepped = backup != nullptr ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE) {
        return nullptr;
    }
    // A rename that fails (the copy's schema too damaged) leaves the salvage to read what it can as it is.
    for (const std::string& rename : renames) {
        // The result of each rename is ignored on purpose: one that fails leaves the others in
        // place.
        sqlite3_exec(db, rename.c_str(), nullptr, nullptr, nullptr);
    }
    return copy;
}

} // namespace plat
