// Theora frame files: pictures encoded with libtheora's encoder and serialised as the engine's packet records,
// for the content build, the tests and the benchmarks; raw records for damaged files, and alpha images.
#pragma once

#include "devtools/support/ImageWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

// One 4:2:0 picture: luma width x height, each chroma plane half as wide and half as high.
struct YuvFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

// A picture of one colour.
YuvFrame flatFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v);

// One record of a frame file: the fields of a libtheora packet, in record order.
struct TheoraRecord {
    uint32_t beginOfStream = 0;
    uint32_t endOfStream = 0;
    int64_t granulePosition = 0;
    int64_t packetNumber = 0;
    std::string data;
};

// The three header records and one record per frame, the last marked as the end of the stream.
// Every frame has the first one's size, a multiple of 16 each way; quality runs 0 to 63. Throws
// std::runtime_error when the encoder refuses.
std::vector<TheoraRecord> encodeTheora(const std::vector<YuvFrame>& frames, int quality = 63);

// The records as a frame file.
std::string writeTheoraRecords(const std::vector<TheoraRecord>& records);

// One record whose size field is given apart from its data, for files that claim more (or less)
// than they hold.
std::string writeRawRecord(uint32_t size, uint32_t beginOfStream, uint32_t endOfStream, int64_t granulePosition,
                           int64_t packetNumber, const std::string& data);

// encodeTheora, then writeTheoraRecords.
std::string writeTheoraFile(const std::vector<YuvFrame>& frames, int quality = 63);

// The alpha image of a frame: a grey PNG whose every pixel is level. Inline, so that programs
// that write no alpha images need no PNG library.
inline std::string writeAlphaPng(int width, int height, uint8_t level) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.colourType = PngImage::Grey;
    image.samples.assign(static_cast<size_t>(width) * static_cast<size_t>(height), level);
    return writePng(image);
}

} // namespace devtools
