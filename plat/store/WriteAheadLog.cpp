// The log's rules as SQLite's own reading of it applies them, and the check of a whole log by them.
#include "plat/store/WriteAheadLog.h"

#include "plat/store/DatabasePages.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

bool readWalBytes(int fd, std::uint8_t* into, std::uint64_t size, std::uint64_t at) {
    std::uint64_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, static_cast<off_t>(at + done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

std::optional<WalHeader> WalHeader::read(const std::uint8_t* bytes) {
    const std::uint32_t magic = bigEndian32(bytes);
    WalHeader header;
    header.pageSize = bigEndian32(bytes + 8);
    header.bigEndianWords = (magic & 1u) != 0;
    std::memcpy(header.salts, bytes + 16, sizeof header.salts);
    header.checksum = WalChecksum::stored(bytes + 24);
    if ((magic & ~1u) != kWalMagic || bigEndian32(bytes + 4) != kWalVersion || !isPageSize(header.pageSize) ||
        WalChecksum{}.add(bytes, 24, header.bigEndianWords) != header.checksum) {
        return std::nullopt;
    }
    return header;
}

bool WalHeader::ownSalts(const std::uint8_t* frame) const {
    return std::memcmp(frame + 8, salts, sizeof salts) == 0;
}

bool WalHeader::holds(const std::uint8_t* frame, WalChecksum seed) const {
    return pageOf(frame) != 0 && ownSalts(frame) &&
           seed.add(frame, 8, bigEndianWords).add(frame + kWalFrameHeaderSize, pageSize, bigEndianWords) ==
               storedChecksum(frame);
}

WriteAheadLogCheck checkWriteAheadLog(int fd, std::uint64_t size) {
    WriteAheadLogCheck check;
    std::uint8_t bytes[kWalHeaderSize];
    // A log shorter than its header holds nothing: a full disk stopped its first write.
    if (size < kWalHeaderSize || !readWalBytes(fd, bytes, kWalHeaderSize, 0)) {
        return check;
    }
    const std::optional<WalHeader> header = WalHeader::read(bytes);
    if (!header) {
        check.state = WriteAheadLogCheck::State::DamagedHeader;
        return check;
    }
    check.state = WriteAheadLogCheck::State::Whole;
    const std::uint64_t frames = (size - kWalHeaderSize) / header->frameSize();
    std::vector<std::uint8_t> frame(header->frameSize());
    // The chain SQLite follows, and the stored checksum of the frame before, which seeds a frame's own check once the
    // chain has broken.
    WalChecksum chain = header->checksum;
    WalChecksum previous = chain;
    bool chainWhole = true;
    bool saltsRunOn = true;
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (!readWalBytes(fd, frame.data(), frame.size(), kWalHeaderSize + i * frame.size())) {
            break;
        }
        const bool endsSave = WalHeader::pagesAfterSave(frame.data()) != 0;
        // Whether or not the frames hold together: a save recorded under the header's salts from the first frame on.
        saltsRunOn = saltsRunOn && header->ownSalts(frame.data());
        check.holdsSave = check.holdsSave || (saltsRunOn && endsSave);
        const WalChecksum stored = WalHeader::storedChecksum(frame.data());
        if (chainWhole) {
            chainWhole = header->holds(frame.data(), chain);
            chain = stored;
            if (!chainWhole) {
                check.damagedFrame = i + 1;
            }
        } else if (endsSave && header->holds(frame.data(), previous)) {
            // A finished save after the end SQLite would take: the log went on past a frame damaged since.
            check.state = WriteAheadLogCheck::State::DamagedFrame;
            return check;
        }
        previous = stored;
    }
    check.damagedFrame = 0;
    return check;
}

} // namespace plat
