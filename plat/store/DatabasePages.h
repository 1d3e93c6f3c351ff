// The pages of an SQLite database read straight from its file and write-ahead log, as SQLite's documented file format
// lays them out: what salvage reads where SQLite's own reading stops at damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

// A page size SQLite takes: a power of two from 512 to 65536. Only a database's own header writes 65536 as 1, for its
// two bytes cannot hold it; a log's header holds it whole, and SQLite refuses a log whose header says 1.
constexpr bool isPageSize(std::uint64_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

class DatabasePages {
public:
    // The database's header, which the first page starts with.
    static constexpr std::uint32_t kHeaderSize = 100;
    // Where on page number (from 1) its b-tree page header starts: past the database's header on the first page.
    static constexpr std::uint32_t btreeHeaderAt(std::uint32_t number) { return number == 1 ? kHeaderSize : 0; }

    // Reads up to size bytes at offset into to and returns how many it read.
    using ReadAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* to, std::size_t size)>;
    struct File {
        ReadAt read;
        std::uint64_t size = 0;
    };

    // A file held in memory; bytes must outlive its reads.
    static File inMemory(std::string_view bytes);

    // file is the database; log its write-ahead log, left out when it has no size. Nothing in either is trusted: a
    // page size the file's header does not hold together for is taken from the log, or else is SQLite's default.
    DatabasePages(File file, File log);

    std::uint32_t pageSize() const { return m_pageSize; }
    // The bytes of each page that hold b-tree content: all of them. The key store never reserves bytes at the end of a
    // page, so a header that says it does is damaged, and would make every cell that reaches past them unreadable.
    std::uint32_t usableSize() const { return m_pageSize; }
    // The highest page number of the database.
    std::uint32_t pageCount() const { return m_pageCount; }
    // The numbers of the pages the file (whole or cut short) or the log holds, in order: where the log names more pages
    // than either holds, those between are not there to read.
    std::vector<std::uint32_t> heldPages() const;
    // Page number (from 1) as the database holds it: the copy of the log's last committed save where it has one, else
    // the file's, with zeros where the file ends first. False for a page that neither holds.
    bool read(std::uint32_t number, std::vector<std::uint8_t>& page) const;
    // The pages the database's freelist holds, walked from its header: free pages keep what was deleted (unless SQLite
    // zeroed them), so none of them is read for rows. Empty where the list does not hold together (a page out of
    // range or listed twice, or another count than the header's), which then names no page.
    std::unordered_set<std::uint32_t> freePages() const;

private:
    void readHeader();
    // The log's frames up to its last save whose checksums hold, as SQLite would read them.
    void readLog();

    File m_file;
    File m_log;
    std::uint32_t m_pageSize = 4096;
    std::uint32_t m_pageCount = 0;
    std::uint32_t m_filePages = 0;
    // The page size came from the file's own header.
    bool m_sizeFromHeader = false;
    // How many pages the log's last committed save leaves the database; 0 without one.
    std::uint32_t m_logPages = 0;
    // Page number to where its last committed copy starts in the log.
    std::unordered_map<std::uint32_t, std::uint64_t> m_logged;
};

} // namespace plat
