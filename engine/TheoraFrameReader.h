// engine::TheoraFrameReader: reads a Theora frame file (the game's own packet records, not an Ogg
// container) through the engine's resources, decodes it with libtheora and turns each picture
// into a new surface, with an optional separate alpha image per frame. Also the colour conversion
// of decoded pictures.
#pragma once

#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The planes of a decoded picture as the decoder hands them out: luma at full size, chroma at
// chromaWidth x chromaHeight. A stride may be negative (rows stored bottom up).
struct YuvPicture {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    ptrdiff_t yStride = 0;
    ptrdiff_t chromaStride = 0;
    int chromaWidth = 0;
    int chromaHeight = 0;
};

// ITU-R BT.601 video range to full-range RGB, each channel clamped to 0..255: 0x00RRGGBB.
uint32_t convertYuvToRgb(int y, int u, int v);

// Converts the top-left width x height pixels into out (rows pitch words apart) as 0xFFRRGGBB
// words. Chroma is interpolated bilinearly at 8.8 fixed-point positions that advance by
// ((size - 1) x 256) / (2 x size) per pixel and row, so every sample read lies inside the chroma
// planes; luma is taken as it is, without the stream's picture offsets.
// Vectorised where the processor allows; every result equals convertPictureReference's.
void convertPicture(const YuvPicture& picture, int width, int height, uint32_t* out, ptrdiff_t pitch);
// The same conversion pixel by pixel in plain arithmetic: the oracle for the fast one.
void convertPictureReference(const YuvPicture& picture, int width, int height, uint32_t* out, ptrdiff_t pitch);

// A frame file is a sequence of records, each a little-endian header (u32 data size, u32 begin of
// stream, u32 end of stream, s64 granule position, s64 packet number) and its data: the three
// Theora headers first, then one record per frame. Damaged files are refused with a data error
// (engine::Exception) that names the file and the record: a record larger than what remains, a
// file that ends before its end-of-stream record, headers or frames the decoder refuses, and
// frame sizes beyond what the engine's surfaces accept.
class TheoraFrameReader {
public:
    // The engine's surface limits: each side at most this many pixels, the picture at most
    // kMaxFrameBytes in 32-bit pixels.
    static constexpr int64_t kMaxFrameSide = 16384;
    static constexpr int64_t kMaxFrameBytes = int64_t{256} << 20;

    TheoraFrameReader();
    ~TheoraFrameReader();
    TheoraFrameReader(const TheoraFrameReader&) = delete;
    TheoraFrameReader& operator=(const TheoraFrameReader&) = delete;

    // Opens the resource path, without archive digest checks, and reads the three headers.
    // False when there is no such resource.
    bool open(const std::string& path);
    // The next frame as a new surface named "<folder><index>.png", with the alpha of the resource
    // "<folder>_alpha.<index>.png" when that exists; null once the end-of-stream record has been
    // read, or without a stream. Frames are named after the file's folder, so one folder holds
    // the alpha images of one frame file.
    Ref<Surface> nextFrame();
    // Decodes and drops frames up to index (or the end of the stream), then nextFrame.
    Ref<Surface> getFrame(int index);
    // Decodes the next frame without making a surface of it: later frames build on it.
    void skipFrame();
    // Reads one record into the packet; the data buffer only grows, and only as data arrives.
    void readPacket();
    // Frees the decoder and the buffers and closes the stream.
    void close();

    bool hasStream() const { return m_stream != nullptr; }
    // Whether the last record read carried the end of the stream.
    bool isEndOfStream() const { return m_endOfStream; }
    // Index of the next frame to be produced.
    int getFrameIndex() const { return m_frameIndex; }
    // The picture size from the headers; 0 before open.
    int getWidth() const;
    int getHeight() const;
    // The folder part of the path, its last separator included.
    const std::string& getBaseName() const { return m_baseName; }

private:
    struct Decoder;

    void readHeaders();
    void checkFrameSize();
    void decodeFrame();
    // Closes the reader and raises the data error "THEORA FILE "<path>": <what>".
    [[noreturn]] void fail(const std::string& what);

    std::string m_path;
    std::string m_baseName;
    std::unique_ptr<Decoder> m_decoder;
    std::vector<unsigned char> m_buffer;
    Ref<InputStream> m_stream;
    int m_frameIndex = 0;
    bool m_endOfStream = false;
    // Where the next record starts, for error messages.
    int64_t m_recordIndex = 0;
    int64_t m_offset = 0;
};

} // namespace engine
