// The schema format a database file's header names, which SQLite checks before it reads any table: a file whose format
// it does not know is refused whole, so its tables are judged on a copy that names a format SQLite knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The schema format named in the header of the database file at path, where SQLite does not know it; nothing where it
// does, or where the header cannot be read.
std::optional<std::uint32_t> unknownSchemaFormat(const std::string& path);

// Whether the tables of the database file at path are exactly this layout's, read from a copy in memory whose header
// names the format this layout is written in; false where the copy cannot be read either.
bool holdsThisLayoutInKnownFormat(const std::string& path);

} // namespace plat
