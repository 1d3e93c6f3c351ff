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

void WalHeader::walkFrames(std::uint64_t logSize, const ReadFrame& read, const VisitFrame& visit) const {
    std::vector<std::uint8_t> frame(frameSize());
    WalChecksum previous = checksum;
    bool taken = true;
    for (std::uint64_t at = kWalHeaderSize; at <= logSize && logSize - at >= frame.size(); at += frame.size()) {
        if (!read(at, frame.data(), frame.size())) {
            return;
        }
        taken = taken && holds(frame.data(), previous);
        if (!visit(frame.data(), at, taken, previous)) {
            return;
        }
        previous = storedChecksum(frame.data());
    }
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
    bool saltsRunOn = true;
    const auto read = [fd](std::uint64_t at, std::uint8_t* to, std::size_t count) {
        return readWalBytes(fd, to, count, at);
    };
    header->walkFrames(size, read, [&](const std::uint8_t* frame, std::uint64_t at, bool taken, WalChecksum previous) {
        const bool endsSave = WalHeader::pagesAfterSave(frame) != 0;
        // Whether or not the frames hold together: a save recorded under the header's salts from the first frame on.
        saltsRunOn = saltsRunOn && header->ownSalts(frame);
        check.holdsSave = check.holdsSave || (saltsRunOn && endsSave);
        if (!taken && check.damagedFrame == 0) {
            check.damagedFrame = (at - kWalHeaderSize) / header->frameSize() + 1;
        } else if (!taken && endsSave && header->holds(frame, previous)) {
            // A finished save after the end SQLite would take: the log went on past a frame damaged since.
            check.state = WriteAheadLogCheck::State::DamagedFrame;
            return false;
        }
        return true;
    });
    if (check.state != WriteAheadLogCheck::State::DamagedFrame) {
        check.damagedFrame = 0;
    }
    return check;
}

} // namespace plat
