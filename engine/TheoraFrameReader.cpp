// engine::TheoraFrameReader: frame-file records into libtheora's legacy decoding interface, and
// decoded pictures into surfaces through the engine, which keeps this free of any platform.
#include "engine/TheoraFrameReader.h"

#include "engine/BinaryRead.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PixelFx.h"
#include "engine/Text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <theora/theora.h>
#include <vector>

namespace engine {

namespace {

constexpr int kHeaderRecords = 3;
constexpr int64_t kRecordHeaderBytes = 28;
// Record data is read in pieces of at most this size, so a damaged size allocates no more than
// the file really holds (plus one piece).
constexpr uint32_t kReadPiece = 1u << 20;

// Frame files are read without the archive's digest check.
class ArchiveCheckOff {
public:
    ArchiveCheckOff() { gEngine->disableArchiveCheck(); }
    ~ArchiveCheckOff() { gEngine->enableArchiveCheck(); }
    ArchiveCheckOff(const ArchiveCheckOff&) = delete;
    ArchiveCheckOff& operator=(const ArchiveCheckOff&) = delete;
};

class CommentScope {
public:
    CommentScope() { theora_comment_init(&comment); }
    ~CommentScope() { theora_comment_clear(&comment); }
    CommentScope(const CommentScope&) = delete;
    CommentScope& operator=(const CommentScope&) = delete;

    theora_comment comment;
};

// Copies converted pixels into a surface through the one pixel operation every surface has.
class PictureFill final : public PixelFx {
public:
    PictureFill(const uint32_t* pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height) {}

    void apply(int x, int y, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            return;
        }
        const uint32_t p = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
        *outR = static_cast<uint8_t>(p >> 16);
        *outG = static_cast<uint8_t>(p >> 8);
        *outB = static_cast<uint8_t>(p);
        // Opaque: a frame with an alpha image gets its alpha afterwards.
        *outA = 0xff;
    }
    std::string getName() const override { return "TheoraFrame"; }

private:
    const uint32_t* m_pixels;
    int m_width;
    int m_height;
};

int clampByte(int value) {
    return std::clamp(value, 0, 255);
}

// Inlined into the picture loop, where a call per pixel would cost as much as the arithmetic.
inline uint32_t yuvToRgb(int y, int u, int v) {
    const int d = 298 * y - 4768;
    const int r = clampByte((409 * v + d - 52224) >> 8);
    const int g = clampByte((d - 100 * u - 208 * v + 39552) >> 8);
    const int b = clampByte((516 * u + d - 65920) >> 8);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

bool isPictureSize(int64_t width, int64_t height) {
    // Both sides are bounded before they are multiplied.
    return width > 0 && height > 0 && width <= TheoraFrameReader::kMaxFrameSide &&
           height <= TheoraFrameReader::kMaxFrameSide && width * height * 4 <= TheoraFrameReader::kMaxFrameBytes;
}

} // namespace

struct TheoraFrameReader::Decoder {
    Decoder() { theora_info_init(&info); }
    ~Decoder() {
        if (decoding) {
            theora_clear(&state);
        }
        theora_info_clear(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    theora_info info;
    theora_state state{};
    ogg_packet packet{};
    yuv_buffer picture{};
    bool decoding = false;
};

uint32_t convertYuvToRgb(int y, int u, int v) {
    return yuvToRgb(y, u, v);
}

void convertPicture(const YuvPicture& picture, int width, int height, uint32_t* out, ptrdiff_t pitch) {
    const int cw = picture.chromaWidth;
    const int ch = picture.chromaHeight;
    if (cw <= 0 || ch <= 0 || width <= 0) {
        return;
    }
    const int stepX = ((cw - 1) * 256) / (2 * cw);
    const int stepY = ((ch - 1) * 256) / (2 * ch);
    // Every row samples the same columns: their chroma indices and fractions are worked out once.
    // The steps keep positions inside the planes; the clamps only guard other plane sizes.
    struct Column {
        int left;
        int right;
        int fx;
    };
    std::vector<Column> columns(static_cast<size_t>(width));
    for (int x = 0, cx = 0; x < width; ++x, cx += stepX) {
        columns[static_cast<size_t>(x)] = {std::min(cx >> 8, cw - 1), std::min((cx >> 8) + 1, cw - 1), cx & 255};
    }
    std::vector<int> cb(static_cast<size_t>(width));
    std::vector<int> cr(static_cast<size_t>(width));
    int cy = 0;
    for (int y = 0; y < height; ++y, cy += stepY) {
        const ptrdiff_t upper = std::min(cy >> 8, ch - 1) * picture.chromaStride;
        const ptrdiff_t lower = std::min((cy >> 8) + 1, ch - 1) * picture.chromaStride;
        const uint8_t* u0 = picture.u + upper;
        const uint8_t* u1 = picture.u + lower;
        const uint8_t* v0 = picture.v + upper;
        const uint8_t* v1 = picture.v + lower;
        const int fy = cy & 255;
        for (size_t x = 0; x < columns.size(); ++x) {
            const Column& k = columns[x];
            const int a = (fy * k.fx) >> 8;
            const int b = ((256 - fy) * k.fx) >> 8;
            const int l = ((256 - k.fx) * fy) >> 8;
            const int c = 257 - a - b - l;
            cb[x] = (c * u0[k.left] + b * u0[k.right] + l * u1[k.left] + a * u1[k.right]) >> 8;
            cr[x] = (c * v0[k.left] + b * v0[k.right] + l * v1[k.left] + a * v1[k.right]) >> 8;
        }
        // Luma is taken as it is.
        const uint8_t* luma = picture.y + y * picture.yStride;
        uint32_t* row = out + y * pitch;
        for (size_t x = 0; x < columns.size(); ++x) {
            row[x] = 0xff000000u | yuvToRgb(luma[x], cb[x], cr[x]);
        }
    }
}

TheoraFrameReader::TheoraFrameReader() = default;

TheoraFrameReader::~TheoraFrameReader() {
    close();
}

bool TheoraFrameReader::open(const std::string& path) {
    close();
    if (!gEngine) {
        return false;
    }
    {
        const ArchiveCheckOff unchecked;
        m_stream = gEngine->openResource(path);
    }
    if (!m_stream) {
        return false;
    }
    m_path = path;
    m_decoder = std::make_unique<Decoder>();
    readHeaders();
    checkFrameSize();
    const int result = theora_decode_init(&m_decoder->state, &m_decoder->info);
    if (result != 0) {
        fail(formatString("THE THEORA DECODER CANNOT START ON ITS HEADERS (ERROR %d)", result));
    }
    m_decoder->decoding = true;
    m_frameIndex = 0;
    const size_t separator = path.find_last_of("/\\");
    m_baseName = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    return true;
}

void TheoraFrameReader::readHeaders() {
    CommentScope comments;
    for (int i = 0; i < kHeaderRecords; ++i) {
        if (m_endOfStream) {
            fail(formatString("THE STREAM ENDS AFTER %d OF ITS %d HEADER RECORDS", i, kHeaderRecords));
        }
        readPacket();
        const int result = theora_decode_header(&m_decoder->info, &comments.comment, &m_decoder->packet);
        if (result < 0) {
            fail(formatString("HEADER RECORD %d IS REFUSED BY THE THEORA DECODER (ERROR %d)", i, result));
        }
    }
}

void TheoraFrameReader::checkFrameSize() {
    const theora_info& info = m_decoder->info;
    // The coded frame is what the decoder allocates; the picture is what becomes a surface.
    if (!isPictureSize(info.width, info.height) || !isPictureSize(info.frame_width, info.frame_height)) {
        fail(formatString("THE FRAME SIZE %u x %u (CODED %u x %u) IS BEYOND THE SURFACE LIMITS OF %" PRId64
                          " PIXELS A SIDE AND %" PRId64 " MiB",
                          info.frame_width, info.frame_height, info.width, info.height, kMaxFrameSide,
                          kMaxFrameBytes >> 20));
    }
}

void TheoraFrameReader::readPacket() {
    if (!m_stream || !m_decoder) {
        return;
    }
    InputStream& in = *m_stream;
    uint32_t size = 0;
    uint32_t beginOfStream = 0;
    uint32_t endOfStream = 0;
    uint64_t granule = 0;
    uint64_t number = 0;
    if (!readUInt32(in, size)) {
        fail(formatString("THE FILE ENDS AT BYTE %" PRId64 " WITHOUT AN END-OF-STREAM RECORD", m_offset));
    }
    if (!readUInt32(in, beginOfStream) || !readUInt32(in, endOfStream) || !readUInt64(in, granule) ||
        !readUInt64(in, number)) {
        fail(
            formatString("RECORD %" PRId64 " AT BYTE %" PRId64 " IS CUT SHORT IN ITS HEADER", m_recordIndex, m_offset));
    }
    for (uint32_t got = 0; got < size;) {
        const uint32_t piece = std::min(size - got, kReadPiece);
        if (m_buffer.size() < size_t{got} + piece) {
            m_buffer.resize(size_t{got} + piece);
        }
        const int n = in.read(m_buffer.data() + got, piece);
        if (n <= 0) {
            fail(formatString("RECORD %" PRId64 " AT BYTE %" PRId64 " CLAIMS %" PRIu32 " DATA BYTES, BUT ONLY %" PRIu32
                              " REMAIN IN THE FILE",
                              m_recordIndex, m_offset, size, got));
        }
        got += static_cast<uint32_t>(n);
    }
    ogg_packet& packet = m_decoder->packet;
    packet.packet = m_buffer.data();
    packet.bytes = static_cast<long>(size);
    packet.b_o_s = beginOfStream != 0 ? 1 : 0;
    packet.e_o_s = endOfStream != 0 ? 1 : 0;
    packet.granulepos = static_cast<ogg_int64_t>(granule);
    packet.packetno = static_cast<ogg_int64_t>(number);
    m_endOfStream = endOfStream != 0;
    ++m_recordIndex;
    m_offset += kRecordHeaderBytes + size;
}

void TheoraFrameReader::decodeFrame() {
    readPacket();
    if (theora_decode_packetin(&m_decoder->state, &m_decoder->packet) < 0) {
        fail(formatString("FRAME %d (RECORD %" PRId64 ") IS REFUSED BY THE THEORA DECODER", m_frameIndex,
                          m_recordIndex - 1));
    }
    yuv_buffer& picture = m_decoder->picture;
    const int width = getWidth();
    const int height = getHeight();
    const bool whole = theora_decode_YUVout(&m_decoder->state, &picture) >= 0 && picture.y && picture.u && picture.v &&
                       picture.y_width >= width && picture.y_height >= height && picture.uv_width > 0 &&
                       picture.uv_height > 0 && std::abs(picture.y_stride) >= picture.y_width &&
                       std::abs(picture.uv_stride) >= picture.uv_width;
    if (!whole) {
        fail(formatString("THE THEORA DECODER GIVES NO WHOLE PICTURE FOR FRAME %d", m_frameIndex));
    }
}

void TheoraFrameReader::skipFrame() {
    if (!m_stream || m_endOfStream) {
        return;
    }
    decodeFrame();
    ++m_frameIndex;
}

Ref<Surface> TheoraFrameReader::nextFrame() {
    if (!m_stream || m_endOfStream) {
        return nullptr;
    }
    decodeFrame();
    const int width = getWidth();
    const int height = getHeight();
    const yuv_buffer& decoded = m_decoder->picture;
    YuvPicture picture;
    picture.y = decoded.y;
    picture.u = decoded.u;
    picture.v = decoded.v;
    picture.yStride = decoded.y_stride;
    picture.chromaStride = decoded.uv_stride;
    picture.chromaWidth = decoded.uv_width;
    picture.chromaHeight = decoded.uv_height;
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    convertPicture(picture, width, height, m_pixels.data(), width);

    const int index = m_frameIndex++;
    Ref<Surface> surface(gEngine->createSurface(width, height));
    if (!surface) {
        return nullptr;
    }
    PictureFill fill(m_pixels.data(), width, height);
    surface->applyFx(&fill);
    surface->setName(formatString("%s%d.png", m_baseName.c_str(), index));
    const std::string alpha = formatString("%s_alpha.%d.png", m_baseName.c_str(), index);
    if (gEngine->resourceExists(alpha)) {
        surface->loadAlpha(alpha, false, false);
    }
    return surface;
}

Ref<Surface> TheoraFrameReader::getFrame(int index) {
    while (m_stream && !m_endOfStream && m_frameIndex < index) {
        skipFrame();
    }
    return nextFrame();
}

void TheoraFrameReader::close() {
    m_decoder.reset();
    std::vector<unsigned char>().swap(m_buffer);
    std::vector<uint32_t>().swap(m_pixels);
    if (m_stream) {
        const Ref<InputStream> stream = std::move(m_stream);
        stream->close();
    }
    m_endOfStream = false;
    m_recordIndex = 0;
    m_offset = 0;
}

int TheoraFrameReader::getWidth() const {
    return m_decoder ? static_cast<int>(m_decoder->info.frame_width) : 0;
}

int TheoraFrameReader::getHeight() const {
    return m_decoder ? static_cast<int>(m_decoder->info.frame_height) : 0;
}

void TheoraFrameReader::fail(const std::string& what) {
    const std::string message = "THEORA FILE \"" + m_path + "\": " + what;
    close();
    raiseDataError("%s", message.c_str());
}

} // namespace engine
