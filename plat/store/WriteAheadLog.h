// The write-ahead log beside a key store, read by the rules SQLite reads it by: SQLite passes over a log whose header
// does not hold together, and ends the log at its first frame that does not, without a word. Both the check of a log
// before SQLite opens it and the reader of a damaged store's pages take the log by these rules alone.
//
// A 32-byte header (magic, format version, page size, checkpoint sequence, two salts, a checksum of the first 24
// bytes), then frames of a 24-byte header (page number, the page count after a save's last frame or 0, the two salts,
// a checksum) and one page each. Checksums run on from frame to frame, seeded by the header's.
#pragma once

#include "plat/store/WalChecksum.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace plat {

// A log's header as SQLite takes it, and what it says of the log's frames.
struct WalHeader {
    std::uint32_t pageSize = 0;
    bool bigEndianWords = false;
    std::uint8_t salts[8] = {};
    // The header's own checksum, which the first frame's runs on from.
    WalChecksum checksum;

    // The header in the log's first kWalHeaderSize bytes; nothing where SQLite would pass the whole log over.
    static std::optional<WalHeader> read(const std::uint8_t* bytes);

    std::uint64_t frameSize() const { return kWalFrameHeaderSize + pageSize; }

    // Of a frame's bytes: the page it holds a copy of, the database's page count after the save it ends (0 in a frame
    // that ends none), and its stored checksum.
    static std::uint32_t pageOf(const std::uint8_t* frame) { return bigEndian32(frame); }
    static std::uint32_t pagesAfterSave(const std::uint8_t* frame) { return bigEndian32(frame + 4); }
    static WalChecksum storedChecksum(const std::uint8_t* frame) { return WalChecksum::stored(frame + 16); }
    // Whether the frame was written in this round of the log: one of an earlier round has other salts.
    bool ownSalts(const std::uint8_t* frame) const;
    // Whether SQLite takes the frame, its checksum run on from seed (the stored checksum of the frame before, or the
    // header's): a page number, this round's salts, and a checksum that holds.
    bool holds(const std::uint8_t* frame, WalChecksum seed) const;

    // Reads size bytes of the log at offset into to; false ends the walk.
    using ReadFrame = std::function<bool(std::uint64_t offset, std::uint8_t* to, std::size_t size)>;
    // A frame's bytes and where they start in the log; whether SQLite takes it and every frame before it; and the
    // stored checksum of the frame before (the header's for the first), which seeds its own. False ends the walk.
    using VisitFrame =
        std::function<bool(const std::uint8_t* frame, std::uint64_t offset, bool taken, WalChecksum previous)>;
    // Each whole frame of a log of logSize bytes in order, read one at a time through one buffer of a frame's size.
    void walkFrames(std::uint64_t logSize, const ReadFrame& read, const VisitFrame& visit) const;
};

struct WriteAheadLogCheck {
    enum class State {
        Empty,         // no log, or one shorter than its header: nothing in it to read
        Whole,         // SQLite reads every finished save in it (a torn last save is no damage)
        DamagedHeader, // the header does not hold together: SQLite would read none of the log
        DamagedFrame,  // a frame does not hold together although a finished save after it does
    };
    State state = State::Empty;
    // A frame of the header's salts ends a save (whether or not the frames hold together).
    bool holdsSave = false;
    // For DamagedFrame: the first frame, counted from 1, that does not hold together.
    std::uint64_t damagedFrame = 0;
};

// Reads the log in the file open at fd, of size bytes, frame by frame through one buffer of a frame's size; every
// offset is bounded by size.
WriteAheadLogCheck checkWriteAheadLog(int fd, std::uint64_t size);

} // namespace plat
