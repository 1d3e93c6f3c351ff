// An SQLite database's pages read from its file and log by their documented layout; every size, offset and count read
// from either is checked against what the files really hold before anything is read or kept by it.
#include "plat/store/DatabasePages.h"

#include "plat/store/BigEndian.h"
#include "plat/store/WriteAheadLog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace plat {

namespace {

// Page numbers are 32-bit, and 0 is none.
constexpr std::uint64_t kMostPages = 0xffffffff;

// Exactly size bytes at offset, with zeros where the file ends first (as SQLite reads a short page).
void readFully(const DatabasePages::File& file, std::uint64_t offset, std::uint8_t* to, std::size_t size) {
    std::size_t got = 0;
    if (file.read && offset < file.size) {
        got = std::min(file.read(offset, to, size), size);
    }
    std::fill(to + got, to + size, std::uint8_t{0});
}

} // namespace

DatabasePages::File DatabasePages::inMemory(std::string_view bytes) {
    return {[bytes](std::uint64_t offset, std::uint8_t* to, std::size_t size) -> std::size_t {
                if (offset >= bytes.size()) {
                    return 0;
                }
                const std::size_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
                std::memcpy(to, bytes.data() + offset, count);
                return count;
            },
            bytes.size()};
}

DatabasePages::DatabasePages(File file, File log) : m_file(std::move(file)), m_log(std::move(log)) {
    readHeader();
    readLog();
    std::uint64_t pages = std::min(m_file.size / m_pageSize + (m_file.size % m_pageSize != 0), kMostPages);
    m_filePages = static_cast<std::uint32_t>(pages);
    if (m_logPages != 0) {
        // The log's last save names how many pages the database has; pages past the file's end that it does not hold
        // are not there to read.
        std::uint64_t highest = pages;
        for (const auto& logged : m_logged) {
            highest = std::max<std::uint64_t>(highest, logged.first);
        }
        pages = std::min<std::uint64_t>(m_logPages, highest);
    }
    m_pageCount = static_cast<std::uint32_t>(pages);
}

void DatabasePages::readHeader() {
    std::array<std::uint8_t, kHeaderSize> header{};
    if (m_file.size < header.size()) {
        return;
    }
    readFully(m_file, 0, header.data(), header.size());
    static constexpr char kMagic[16] = "SQLite format 3";
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return;
    }
    // 1 stands for 65536, which two bytes cannot hold.
    const std::uint32_t stored = bigEndian16(header.data() + 16);
    const std::uint32_t size = stored == 1 ? 65536 : stored;
    if (!isPageSize(size)) {
        return;
    }
    m_pageSize = size;
    m_sizeFromHeader = true;
}

void DatabasePages::readLog() {
    std::array<std::uint8_t, kWalHeaderSize> bytes{};
    if (!m_log.read || m_log.size < bytes.size()) {
        return;
    }
    readFully(m_log, 0, bytes.data(), bytes.size());
    const std::optional<WalHeader> header = WalHeader::read(bytes.data());
    if (!header || (m_sizeFromHeader && header->pageSize != m_pageSize)) {
        return;
    }
    if (!m_sizeFromHeader) {
        m_pageSize = header->pageSize;
    }
    // The frames of a save not yet known to be committed.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> pending;
    const auto read = [this](std::uint64_t at, std::uint8_t* to, std::size_t size) {
        readFully(m_log, at, to, size);
        return true;
    };
    header->walkFrames(m_log.size, read, [&](const std::uint8_t* frame, std::uint64_t at, bool taken, WalChecksum) {
        // A frame of an earlier round of the log, or one torn or damaged, ends what can be trusted.
        if (!taken) {
            return false;
        }
        pending.emplace_back(WalHeader::pageOf(frame), at + kWalFrameHeaderSize);
        if (const std::uint32_t committed = WalHeader::pagesAfterSave(frame); committed != 0) {
            for (const auto& [page, offset] : pending) {
                m_logged[page] = offset;
            }
            pending.clear();
            m_logPages = committed;
        }
        return true;
    });
}

std::vector<std::uint32_t> DatabasePages::heldPages() const {
    const std::uint32_t inFile = std::min(m_filePages, m_pageCount);
    std::vector<std::uint32_t> held;
    held.reserve(inFile);
    for (std::uint32_t number = 1; number <= inFile; ++number) {
        held.push_back(number);
    }
    for (const auto& logged : m_logged) {
        if (logged.first > inFile && logged.first <= m_pageCount) {
            held.push_back(logged.first);
        }
    }
    std::sort(held.begin() + inFile, held.end());
    return held;
}

bool DatabasePages::read(std::uint32_t number, std::vector<std::uint8_t>& page) const {
    if (number == 0 || number > m_pageCount) {
        return false;
    }
    const auto logged = m_logged.find(number);
    if (logged == m_logged.end() && number > m_filePages) {
        return false;
    }
    page.resize(m_pageSize);
    if (logged != m_logged.end()) {
        readFully(m_log, logged->second, page.data(), page.size());
    } else {
        readFully(m_file, static_cast<std::uint64_t>(number - 1) * m_pageSize, page.data(), page.size());
    }
    return true;
}

std::unordered_set<std::uint32_t> DatabasePages::freePages() const {
    // Where the header keeps the first trunk page of the freelist and how many pages the list holds.
    constexpr std::size_t kFirstTrunkAt = 32;
    constexpr std::size_t kFreeCountAt = 36;
    std::unordered_set<std::uint32_t> free;
    std::vector<std::uint8_t> page;
    if (!read(1, page)) {
        return free;
    }
    const std::uint32_t count = bigEndian32(page.data() + kFreeCountAt);
    const auto takes = [&](std::uint32_t number) {
        return number > 1 && number <= m_pageCount && free.insert(number).second;
    };
    // A trunk page: the next trunk, how many leaves it lists, and their numbers.
    for (std::uint32_t trunk = bigEndian32(page.data() + kFirstTrunkAt); trunk != 0;) {
        if (free.size() >= count || !takes(trunk) || !read(trunk, page)) {
            return {};
        }
        const std::uint32_t leaves = bigEndian32(page.data() + 4);
        if (leaves > m_pageSize / 4 - 2 || leaves > count - free.size()) {
            return {};
        }
        for (std::uint32_t i = 0; i < leaves; ++i) {
            if (!takes(bigEndian32(page.data() + 8 + 4 * i))) {
                return {};
            }
        }
        trunk = bigEndian32(page.data());
    }
    if (free.size() != count) {
        return {};
    }
    return free;
}

} // namespace plat
