// checkOggLinks: every link of a chained Ogg Vorbis stream checked for whole Vorbis headers before vorbisfile opens
// the stream. vorbisfile loses the headers it has read when a later link of a chain turns out damaged while it
// maps the chain, so such a stream is refused here, where everything read is freed again.
#pragma once

#include <string>

namespace simplesound {
class ISoundInputStream;
}

namespace simplesounddx {

// Reads the stream from its start and leaves it there again. False, with the reason in error, when a link after
// the first (a run of beginning pages) holds no Vorbis stream with its three headers whole, or when a chain holds a
// page of a stream that its link did not begin. The first link, and a
// stream that cannot seek or read, are left to vorbisfile, which frees what it reads of them.
bool checkOggLinks(simplesound::ISoundInputStream* stream, std::string& error);

} // namespace simplesounddx
