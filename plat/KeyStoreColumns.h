// The columns of the key store's two tables as this layout makes them: a store whose tables have other columns is
// damage (no write to them would ever land), and one whose columns were only renamed is read back under its own names.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace plat {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// The first table that db reads whose columns (names, declared types, NOT NULL, key) are not this layout's; empty
// when both tables have them, nothing when they cannot be listed.
std::optional<std::string> tableOfOtherColumns(sqlite3* db);

// A copy in memory of the store that from reads, its renamed columns named back as this layout names them, so that
// what they hold can be read; null where no column was renamed (or where columns differ otherwise, or the copy cannot
// be made). A renamed column is one whose name is none of the layout's, in the place of a layout column whose name no
// column has, alike in all but its name.
SqliteConnection withLayoutNames(sqlite3* from);

} // namespace plat
