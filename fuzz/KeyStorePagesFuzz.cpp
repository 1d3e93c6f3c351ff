// Fuzz target for the reader of an SQLite database's own pages, which salvages a damaged key store: the input is the
// database file and its write-ahead log, each a block (two bytes of length, little-endian, then the bytes; an empty
// block leaves the log out). Whatever the bytes, every page the files hold reads without a fault, each cell lies on
// its page, those not doubtful apart from each other, and the payloads read cost no more than a few times what the
// files hold.
#include "fuzz/FuzzInput.h"
#include "plat/store/BtreePage.h"
#include "plat/store/DatabasePages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_keystore_pages";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::string file = input.takeBlock();
    const std::string log = input.takeBlock();
    const plat::DatabasePages pages(plat::DatabasePages::inMemory(file), plat::DatabasePages::inMemory(log));
    plat::BtreeReader reader(pages);
    std::uint64_t payloads = 0;
    for (const std::uint32_t number : pages.heldPages()) {
        fuzzCheck(number >= 1 && number <= pages.pageCount(), kTarget, "a page past the last");
        const std::optional<plat::BtreePage> page = reader.read(number);
        if (!page) {
            continue;
        }
        std::uint64_t onPage = 0;
        std::uint64_t doubtful = 0;
        for (const plat::BtreeCell& cell : page->cells) {
            fuzzCheck(cell.size > 0 && cell.offset + static_cast<std::uint64_t>(cell.size) <= pages.usableSize(),
                      kTarget, "a cell that does not lie on its page");
            (cell.doubtful ? doubtful : onPage) += cell.size;
            if (cell.payload) {
                payloads += cell.payload->size();
                plat::decodeRecord(*cell.payload);
            }
        }
        fuzzCheck(onPage <= pages.usableSize(), kTarget, "cells that overlap and are not doubtful");
        fuzzCheck(doubtful <= 2 * static_cast<std::uint64_t>(pages.usableSize()), kTarget, "too many doubtful cells");
    }
    // The cells of a page hold it three times at most, and each overflow page is read for one payload at most.
    const std::uint64_t held = static_cast<std::uint64_t>(pages.heldPages().size()) * pages.pageSize();
    fuzzCheck(payloads <= 4 * held, kTarget, "payloads larger than the files");
    return 0;
}
