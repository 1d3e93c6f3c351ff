// Ogg Vorbis streams encoded with libvorbisenc: the sound fixtures of the tests and the sounds the content
// build synthesises, and the damage a broken file could carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

// amplitude x cos(2 pi frequency t) for frames samples at rate, on every channel alike, interleaved.
std::vector<int16_t> makeTone(int frames, int rate, int channels, double frequency, double amplitude);

// Encodes interleaved 16-bit samples as one Ogg Vorbis stream with the given serial number; the last page
// carries the exact sample count, so the decoder gives back exactly as many frames.
std::string writeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, int serial = 1);

// Sets the granule position (the sample count) of the last page and recomputes its checksum, so the
// stream still parses but its header promises a different length.
void setLastGranule(std::string& ogg, int64_t granule);

} // namespace devtools
