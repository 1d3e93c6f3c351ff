// The key store's file layout: its two tables, their columns and unique indexes, as this layout makes them. Everything
// else that knows the layout (the open's checks, salvage's reading of rows by their shape) takes it from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct sqlite3;

namespace plat::layout {

// The version PRAGMA user_version holds in a store of this layout; a newer one is refused rather than misread.
constexpr int kVersion = 1;

// The columns of a key's row, in the table's order. The id is the row id, which a record stores as NULL.
enum KeyColumn : std::size_t { kKeyId, kKeyParent, kKeyName, kKeyFold, kKeyColumns };
// The columns of a value's row, in the table's order. The seq is the row id, which a record stores as NULL.
enum ValueColumn : std::size_t { kValueSeq, kValueKey, kValueName, kValueFold, kValueType, kValueData, kValueColumns };

// The unique indexes SQLite makes for (parent, fold) and (key, fold).
constexpr const char* kKeysIndex = "sqlite_autoindex_keys_1";
constexpr const char* kValuesIndex = "sqlite_autoindex_vals_1";

// Makes both tables and the root of all keys in an empty database, and sets its version.
extern const char* const kCreateSql;

// The first table that db reads whose columns (names, declared types, NOT NULL, key) are not this layout's; empty
// when both tables have them, nothing when they cannot be listed. A store whose tables have other columns is damage,
// for no write to them would ever land (salvage reads rows by their shape, whatever their columns' names).
std::optional<std::string> tableOfOtherColumns(sqlite3* db);

// Whether db's schema is exactly this layout's: its two tables, their unique indexes and the sequence of key ids, and
// nothing else, each table with this layout's columns. Nothing when it cannot be read.
std::optional<bool> holdsThisLayout(sqlite3* db);

} // namespace plat::layout
