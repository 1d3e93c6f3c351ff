// The write-ahead log beside a key store, read as SQLite lays the file out, before SQLite opens it: SQLite passes over
// a log whose header does not hold together, and ends the log at its first frame that does not, without a word.
#pragma once

#include <cstdint>

namespace plat {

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
