// Damage done to the game's key store by hand.
#include "tests/support/StoreDamage.h"

#include <fstream>
#include <sqlite3.h>

namespace testsupport {

std::string noise(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>((i * 7919 + 13) % 251);
    }
    return bytes;
}

bool overwrite(const std::string& path, std::uint64_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.good();
}

namespace {

// The first page the query finds for the name, its one parameter.
int findPage(const std::string& path, const std::string& name, const char* sql) {
    sqlite3* db = nullptr;
    int page = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &find, nullptr);
        sqlite3_bind_text(find, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(find) == SQLITE_ROW) {
            page = sqlite3_column_int(find, 0);
        }
        sqlite3_finalize(find);
    }
    sqlite3_close(db);
    return page;
}

} // namespace

int rootPage(const std::string& path, const std::string& name) {
    return findPage(path, name, "SELECT rootpage FROM sqlite_master WHERE name = ?1");
}

int firstLeafPage(const std::string& path, const std::string& name) {
    // A page's path names the child taken at each level from the root down, so the first leaf in path order is the
    // leftmost one.
    return findPage(path, name,
                    "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path LIMIT 1");
}

bool damagePage(const std::string& path, int page) {
    return page >= 1 && overwrite(path, static_cast<std::uint64_t>(page - 1) * kStorePageSize, noise(kStorePageSize));
}

} // namespace testsupport
