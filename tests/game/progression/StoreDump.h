// What a restart finds in a key store: every key and value below the application's key as text, and whether every
// digest matches its values; for the crash sweeps of the running game.
#pragma once

#include <string>

namespace progressiontest {

// Every key and value below the application key, in order, values as stored bytes; digestsMatch tells whether each
// key's digest matches its values.
std::string dumpStore(const std::string& storePath, bool& digestsMatch);

// Every file below folder with its bytes, in order of path; empty when there is no folder.
std::string dumpFolder(const std::string& folder);

} // namespace progressiontest
