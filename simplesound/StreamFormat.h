// simplesound::StreamFormat: the kinds of file a streamed sound is decoded from, as a music file's extension names
// them.
#pragma once

namespace simplesound {

enum class StreamFormat {
    OggVorbis,
    Wave, // PCM, 8 or 16 bits
    Mp3,  // MPEG audio layers 1 to 3
    Module,
};

} // namespace simplesound
