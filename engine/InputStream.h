// Byte input streams: files, archive entries, memory blocks, persisted values and URLs all read
// through these two interfaces.
#pragma once

#include "engine/Object.h"

namespace engine {

class InputStream : public Object {
public:
    // Copies up to count bytes into buffer and returns how many; 0 at the end or once closed.
    virtual int read(void* buffer, unsigned count) = 0;
    // Releases the source. What a later read does is up to each kind of stream.
    virtual void close() = 0;
};

// Seek origins.
inline constexpr int kSeekSet = 0;
inline constexpr int kSeekCur = 1;
inline constexpr int kSeekEnd = 2;

class RandomAccessInputStream : public InputStream {
public:
    // Moves to offset from the start, the current position or the end (kSeekSet, kSeekCur,
    // kSeekEnd); false, with the position unchanged, when the target is not reachable.
    virtual bool seek(int offset, int whence) = 0;
    virtual int tell() = 0;
};

} // namespace engine
