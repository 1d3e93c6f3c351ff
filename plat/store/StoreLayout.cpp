// The layout's tables as they are made, and their columns held against what PRAGMA table_info lists of a store's.
#include "plat/store/StoreLayout.h"

#include "plat/FileSystem.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <sqlite3.h>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::layout {

// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key finds nothing. Values are listed by seq, which
// an overwrite keeps. Folded names make the unique keys case-blind.
const char* const kCreateSql = "CREATE TABLE keys("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " parent INTEGER REFERENCES keys(id),"
                               " name BLOB NOT NULL,"
                               " fold BLOB NOT NULL,"
                               " UNIQUE(parent, fold));"
                               "CREATE TABLE vals("
                               " seq INTEGER PRIMARY KEY,"
                               " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                               " name BLOB NOT NULL,"
                               " fold BLOB NOT NULL,"
                               " type INTEGER NOT NULL,"
                               " data BLOB NOT NULL,"
                               " UNIQUE(key, fold));"
                               "INSERT INTO keys(parent, name, fold) VALUES(NULL, x'', x'');"
                               "PRAGMA user_version=1;";
// kCreateSql's text sets user_version to 1 itself, so changing kVersion stops the build until the
// SQL is changed to match.
static_assert(kVersion == 1, "kCreateSql sets the version");

namespace {

struct LayoutColumn {
    const char* name;
    const char* type;
    bool notNull;
    bool key;
};

// The columns as kCreateSql makes them, in the order of KeyColumn and ValueColumn.
constexpr LayoutColumn kKeyColumnList[] = {
    {"id", "INTEGER", false, true},
    {"parent", "INTEGER", false, false},
    {"name", "BLOB", true, false},
    {"fold", "BLOB", true, false},
};
constexpr LayoutColumn kValueColumnList[] = {
    {"seq", "INTEGER", false, true}, {"key", "INTEGER", true, false},  {"name", "BLOB", true, false},
    {"fold", "BLOB", true, false},   {"type", "INTEGER", true, false}, {"data", "BLOB", true, false},
};

// Ties each list's length to its enum's count, so a column added to one but not the other fails to
// compile.
static_assert(std::size(kKeyColumnList) == kKeyColumns && std::size(kValueColumnList) == kValueColumns);

// Tables are checked in this order, so keys is named when both differ.
struct LayoutTable {
    const char* name;
    std::span<const LayoutColumn> columns;
};

constexpr LayoutTable kLayoutTables[] = {
    {"keys", kKeyColumnList},
    {"vals", kValueColumnList},
};

// What kCreateSql makes in the schema, by type and name in the order of their names; AUTOINCREMENT adds the sequence.
struct SchemaObject {
    std::string_view type;
    std::string_view name;
    bool operator==(const SchemaObject&) const = default;
};
// Must stay sorted by name as the ORDER BY in readSchemaObjects returns them, because they are
// compared position by position: "keys" < "sqlite_autoindex_keys_1" < "sqlite_autoindex_vals_1" <
// "sqlite_sequence" < "vals".
constexpr SchemaObject kSchemaObjects[] = {
    {"table", "keys"}, {"index", kKeysIndex}, {"index", kValuesIndex}, {"table", "sqlite_sequence"}, {"table", "vals"},
};

// A column as read; a NULL name or type reads as an empty string.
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

// Names and types compare case-blind but must be the same word: a declared "integer" matches
// INTEGER, while "INT" does not.
bool isLayoutColumn(const FoundColumn& found, const LayoutColumn& expected) {
    return sameWord(found.name, expected.name) && sameWord(found.type, expected.type) &&
           found.notNull == expected.notNull && found.key == expected.key;
}

std::optional<std::vector<FoundColumn>> readColumns(sqlite3* db, const LayoutTable& table) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", -1, &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    // SQLITE_STATIC holds because every table name here is a string literal that outlives the
    // statement.
    sqlite3_bind_text(statement, 1, table.name, -1, SQLITE_STATIC);
    std::vector<FoundColumn> columns;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return bytes != nullptr ? std::string(bytes) : std::string();
        };
        columns.push_back(
            {text(0), text(1), sqlite3_column_int(statement, 2) != 0, sqlite3_column_int(statement, 3) != 0});
    }
    sqlite3_finalize(statement);
    // Stepping stops at the first result that is not a row, so anything but DONE is an error
    // partway, and the partial list is dropped.
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return columns;
}

// The schema's objects by type and name, in the order of their names.
std::optional<std::vector<std::pair<std::string, std::string>>> readSchemaObjects(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema ORDER BY name", -1, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> objects;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return bytes != nullptr ? std::string(bytes) : std::string();
        };
        objects.emplace_back(text(0), text(1));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return objects;
}

} // namespace

// Returns at the first failure to list, so a failing vals is not reached when keys already
// differs.
std::optional<std::string> tableOfOtherColumns(sqlite3* db) {
    for (const LayoutTable& table : kLayoutTables) {
        const std::optional<std::vector<FoundColumn>> found = readColumns(db, table);
        if (!found) {
            return std::nullopt;
        }
        // The four-iterator std::equal also needs equal lengths, so an extra, missing or reordered
        // column counts as other.
        if (!std::equal(found->begin(), found->end(), table.columns.begin(), table.columns.end(), isLayoutColumn)) {
            return table.name;
        }
    }
    // Empty means both tables match, kept apart from nothing, which means they could not be
    // listed.
    return std::string();
}

std::optional<bool> holdsThisLayout(sqlite3* db) {
    const std::optional<std::vector<std::pair<std::string, std::string>>> objects = readSchemaObjects(db);
    if (!objects) {
        return std::nullopt;
    }
    // Type and name compare exactly, case included, unlike the column check.
    const auto same = [](const std::pair<std::string, std::string>& found, const SchemaObject& made) {
        return SchemaObject{found.first, found.second} == made;
    };
    // Any extra object, such as a view or trigger, or a missing one, answers false before columns
    // are read.
    if (!std::equal(objects->begin(), objects->end(), std::begin(kSchemaObjects), std::end(kSchemaObjects), same)) {
        return false;
    }
    const std::optional<std::string> differing = tableOfOtherColumns(db);
    // Schema objects all matched but columns could not be listed, so the answer is unknown rather
    // than false.
    if (!differing) {
        return std::nullopt;
    }
    return differing->empty();
}

} // namespace plat::layout
