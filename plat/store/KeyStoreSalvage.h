// What can still be read of a damaged key store, carried into a fresh one.
#pragma once

#include <cstdint>

struct sqlite3;

namespace plat {

// Copies what can still be read of the keys and values of from into to, under their ids, in one transaction, and
// returns how many rows were kept (the root keys that every store has are not counted). The store's pages are read
// one by one, the file's and its write-ahead log's, so that rows below a damaged page are still found, whatever a
// page's type byte says; each row is checked against its table's unique index, which takes the place of a damaged
// owner or name, and a key whose row is lost is taken from the index alone, with its folded name as its name. An
// entry alone never outranks a whole row, and a value of a type the store never writes is damage. A key whose parent
// is lost goes with it, and so do a lost key's values.
std::uint64_t copyReadable(sqlite3* from, sqlite3* to);

} // namespace plat
