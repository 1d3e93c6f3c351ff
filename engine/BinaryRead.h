// Little-endian integers read from a stream, for the binary formats (archives, frame files).
#pragma once

#include "engine/InputStream.h"

#include <cstdint>

namespace engine {

// Read 4 or 8 bytes as a little-endian value. Bytes the stream does not deliver count as 0, so
// a truncated file gives a defined value; callers find truncation through the magic numbers,
// versions and digests that follow. Return whether every byte arrived.
bool readUInt32(InputStream& stream, uint32_t& out);
bool readUInt64(InputStream& stream, uint64_t& out);

} // namespace engine
