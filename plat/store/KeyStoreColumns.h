// The columns of the key store's two tables as this layout makes them: a store whose tables have other columns is
// damage, for no write to them would ever land (salvage reads rows by their shape, whatever their columns' names).
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace plat {

// The first table that db reads whose columns (names, declared types, NOT NULL, key) are not this layout's; empty
// when both tables have them, nothing when they cannot be listed.
std::optional<std::string> tableOfOtherColumns(sqlite3* db);

} // namespace plat
