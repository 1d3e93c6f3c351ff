// What can still be read of a damaged key store, carried into a fresh one.
#pragma once

#include <cstdint>

struct sqlite3;

namespace plat {

// Copies what can still be read of the keys and values of from into to, under their ids, in one transaction, and
// returns how many rows were kept (the root keys that every store has are not counted). Each table is read past its
// damaged pages; keys whose table rows cannot be read are taken from the keys' index, with the folded name as their
// name. A key whose parent is lost goes with it, and so do a lost key's values.
std::uint64_t copyReadable(sqlite3* from, sqlite3* to);

} // namespace plat
