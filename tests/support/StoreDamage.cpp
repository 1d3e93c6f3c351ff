// Damage done to the game's key store by hand.
#include "tests/support/StoreDamage.h"

#include "plat/store/BtreePage.h"
#include "plat/store/DatabasePages.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace testsupport {

// Each byte is (i * 7919 + 13) % 251, so a given size always yields the same bytes and no byte
// reaches 251; byte 0 is 13 and byte 1 is 7932 % 251 = 151.
std::string noise(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>((i * 7919 + 13) % 251);
    }
    return bytes;
}

bool overwrite(const std::string& path, std::uint64_t at, const std::string& bytes) {
    // Opening for reading as well as writing means the stream neither creates nor truncates the
    // file; a missing file fails to open and good() then reports false.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.good();
}

std::uint32_t headerNumber(const std::string& path, std::uint64_t at) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(at));
    unsigned char bytes[4] = {};
    if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        return 0;
    }
    // Big-endian: the bytes 00 00 10 00 give 4096.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool setHeaderNumber(const std::string& path, std::uint64_t at, std::uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Most significant byte first, matching headerNumber: 0x01020304 is written as 01 02 03
        // 04.
        bytes[i] = static_cast<char>(number >> (24 - 8 * i));
    }
    return overwrite(path, at, bytes);
}

namespace {

// The pages the query finds for the name, its one parameter, in the order it finds them.
std::vector<int> findPages(const std::string& path, const std::string& name, const char* sql) {
    sqlite3* db = nullptr;
    std::vector<int> pages;
    // The store is opened read-only; sqlite3_close runs whether or not the open succeeded, since a
    // failed open can still hand back a handle.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &find, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the name.
        sqlite3_bind_text(find, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(find) == SQLITE_ROW) {
            pages.push_back(sqlite3_column_int(find, 0));
        }
        sqlite3_finalize(find);
    }
    sqlite3_close(db);
    return pages;
}

int findPage(const std::string& path, const std::string& name, const char* sql) {
    const std::vector<int> pages = findPages(path, name, sql);
    // SQLite numbers pages from 1, so 0 cannot be mistaken for a found page.
    return pages.empty() ? 0 : pages.front();
}

// Where the first cell of the b-tree pages of the store at path (all of them when pages is empty) lies in the file
// that the test accepts with its page's kind and its record; 0 when none does.
std::uint64_t findCell(const std::string& path, const std::set<int>& pages,
                       const std::function<bool(const plat::BtreePage&, const plat::Record&)>& accept) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory and parsed from there, without SQLite.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const plat::DatabasePages file(plat::DatabasePages::inMemory(bytes), {});
    plat::BtreeReader reader(file);
    for (const std::uint32_t number : file.heldPages()) {
        const std::optional<plat::BtreePage> page = reader.read(number);
        // Pages the reader cannot parse are skipped, as are pages outside a non-empty filter.
        if (!page || (!pages.empty() && pages.count(static_cast<int>(number)) == 0)) {
            continue;
        }
        for (const plat::BtreeCell& cell : page->cells) {
            const std::optional<plat::Record> record = plat::decodeRecord(cell.payload.value_or(""));
            if (record && accept(*page, *record)) {
                // This is the cell's last byte in the file: page 3 of 4096-byte pages, with a cell
                // at offset 4000 of size 20, gives 2 * 4096 + 4000 + 20 - 1 = 12211.
                return (number - 1) * std::uint64_t{file.pageSize()} + cell.offset + cell.size - 1;
            }
        }
    }
    return 0;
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
    // Pages below 1 are refused without touching the file; page 2 is overwritten from byte 4096
    // through 8191.
    return page >= 1 && overwrite(path, static_cast<std::uint64_t>(page - 1) * kStorePageSize, noise(kStorePageSize));
}

std::uint64_t entryRowIdAt(const std::string& path, const std::string& index, const std::string& fold) {
    // Only pages that dbstat lists for the index are searched, so a matching record in another
    // table or index is never chosen.
    const std::vector<int> pages = findPages(path, index, "SELECT pageno FROM dbstat WHERE name = ?1");
    if (pages.empty()) {
        return 0;
    }
    return findCell(path, {pages.begin(), pages.end()}, [&](const plat::BtreePage&, const plat::Record& entry) {
        // An accepted entry has exactly three columns, and its second column is the folded name.
        return entry.size() == 3 && entry[1].bytes == fold;
    });
}

int pageOfRow(const std::string& path, const std::string& fold) {
    const std::uint64_t at = findCell(path, {}, [&](const plat::BtreePage& page, const plat::Record& row) {
        // Every page is searched, but only table leaves whose record has at least four columns and
        // a fourth column equal to fold count.
        return page.kind == plat::BtreePage::Kind::TableLeaf && row.size() >= 4 && row[3].bytes == fold;
    });
    // The byte position becomes a page number: 12211 / 4096 = 2, plus 1, gives page 3.
    return at == 0 ? 0 : static_cast<int>(at / kStorePageSize) + 1;
}

} // namespace testsupport
