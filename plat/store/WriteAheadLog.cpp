// The log's layout: a 32-byte header (magic, format version, page size, checkpoint sequence, two salts, a checksum
// of the first 24 bytes), then frames of a 24-byte header (page number, the page count after a save's last frame or
// 0, the two salts, a checksum) and one page each. Checksums run on from frame to frame, seeded by the header's.
#include "plat/store/WriteAheadLog.h"

#include "plat/store/WalChecksum.h"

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

// The page size the header names, or 0 for one SQLite refuses (a power of two from 512 to 65536; 1 stands for 65536).
std::uint64_t walPageSize(const std::uint8_t* header) {
    const std::uint32_t named = bigEndian32(header + 8);
    const std::uint64_t size = named == 1 ? 65536 : named;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

} // namespace

WriteAheadLogCheck checkWriteAheadLog(int fd, std::uint64_t size) {
    WriteAheadLogCheck check;
    std::uint8_t header[kWalHeaderSize];
    // A log shorter than its header holds nothing: a full disk stopped its first write.
    if (size < kWalHeaderSize || !readWalBytes(fd, header, kWalHeaderSize, 0)) {
        return check;
    }
    const std::uint32_t magic = bigEndian32(header);
    const bool bigEndianWords = (magic & 1u) != 0;
    const std::uint64_t pageSize = walPageSize(header);
    if ((magic & ~1u) != kWalMagic || bigEndian32(header + 4) != kWalVersion || pageSize == 0 ||
        WalChecksum{}.add(header, 24, bigEndianWords) != WalChecksum::stored(header + 24)) {
        check.state = WriteAheadLogCheck::State::DamagedHeader;
        return check;
    }
    check.state = WriteAheadLogCheck::State::Whole;
    const std::uint64_t frameSize = kWalFrameHeaderSize + pageSize;
    const std::uint64_t frames = (size - kWalHeaderSize) / frameSize;
    std::vector<std::uint8_t> frame(frameSize);
    // The chain SQLite follows, and the stored checksum of the frame before, which seeds a frame's own check once the
    // chain has broken.
    WalChecksum chain = WalChecksum::stored(header + 24);
    WalChecksum previous = chain;
    bool chainWhole = true;
    bool saltsRunOn = true;
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (!readWalBytes(fd, frame.data(), frameSize, kWalHeaderSize + i * frameSize)) {
            break;
        }
        const bool ownSalts = std::memcmp(frame.data() + 8, header + 16, 8) == 0;
        const bool endsSave = bigEndian32(frame.data() + 4) != 0;
        // Whether or not the frames hold together: a save recorded under the header's salts from the first frame on.
        saltsRunOn = saltsRunOn && ownSalts;
        check.holdsSave = check.holdsSave || (saltsRunOn && endsSave);
        const WalChecksum stored = WalChecksum::stored(frame.data() + 16);
        const auto holds = [&](WalChecksum seed) {
            return ownSalts && bigEndian32(frame.data()) != 0 &&
                   seed.add(frame.data(), 8, bigEndianWords)
                           .add(frame.data() + kWalFrameHeaderSize, pageSize, bigEndianWords) == stored;
        };
        if (chainWhole) {
            chainWhole = holds(chain);
            chain = stored;
            if (!chainWhole) {
                check.damagedFrame = i + 1;
            }
        } else if (endsSave && holds(previous)) {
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
