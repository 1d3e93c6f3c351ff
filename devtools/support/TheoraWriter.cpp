// Theora frame files: libtheora's encoder packets written as little-endian packet records.
#include "devtools/support/TheoraWriter.h"

#include <memory>
#include <stdexcept>
#include <theora/theoraenc.h>

namespace devtools {

namespace {

void appendLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

TheoraRecord recordOf(const ogg_packet& packet) {
    TheoraRecord record;
    record.beginOfStream = packet.b_o_s ? 1 : 0;
    record.endOfStream = packet.e_o_s ? 1 : 0;
    record.granulePosition = packet.granulepos;
    record.packetNumber = packet.packetno;
    record.data.assign(reinterpret_cast<const char*>(packet.packet), static_cast<size_t>(packet.bytes));
    return record;
}

th_img_plane planeOf(std::vector<uint8_t>& samples, int width, int height) {
    return th_img_plane{width, height, width, samples.data()};
}

struct EncoderFree {
    void operator()(th_enc_ctx* encoder) const { th_encode_free(encoder); }
};

} // namespace

YuvFrame flatFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
    YuvFrame frame;
    frame.width = width;
    frame.height = height;
    const size_t chroma = static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
    frame.y.assign(static_cast<size_t>(width) * static_cast<size_t>(height), y);
    frame.u.assign(chroma, u);
    frame.v.assign(chroma, v);
    return frame;
}

std::vector<TheoraRecord> encodeTheora(const std::vector<YuvFrame>& frames, int quality) {
    if (frames.empty() || frames[0].width <= 0 || frames[0].height <= 0 || frames[0].width % 16 != 0 ||
        frames[0].height % 16 != 0) {
        throw std::runtime_error("Theora frames need a size that is a positive multiple of 16");
    }
    const int width = frames[0].width;
    const int height = frames[0].height;
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(width);
    info.frame_height = static_cast<ogg_uint32_t>(height);
    info.pic_width = static_cast<ogg_uint32_t>(width);
    info.pic_height = static_cast<ogg_uint32_t>(height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.fps_numerator = 30;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.target_bitrate = 0;
    info.quality = quality;
    const std::unique_ptr<th_enc_ctx, EncoderFree> encoder(th_encode_alloc(&info));
    th_info_clear(&info);
    if (!encoder) {
        throw std::runtime_error("libtheora refused the encoder settings");
    }

    std::vector<TheoraRecord> records;
    ogg_packet packet;
    th_comment comment;
    th_comment_init(&comment);
    while (th_encode_flushheader(encoder.get(), &comment, &packet) > 0) {
        records.push_back(recordOf(packet));
    }
    th_comment_clear(&comment);

    for (size_t i = 0; i < frames.size(); ++i) {
        // The encoder takes non-const planes; it copies them and changes nothing.
        YuvFrame frame = frames[i];
        if (frame.width != width || frame.height != height) {
            throw std::runtime_error("Theora frames of one file share one size");
        }
        th_ycbcr_buffer buffer = {planeOf(frame.y, width, height), planeOf(frame.u, width / 2, height / 2),
                                  planeOf(frame.v, width / 2, height / 2)};
        if (th_encode_ycbcr_in(encoder.get(), buffer) != 0) {
            throw std::runtime_error("libtheora refused a frame");
        }
        const int last = i + 1 == frames.size() ? 1 : 0;
        while (th_encode_packetout(encoder.get(), last, &packet) > 0) {
            records.push_back(recordOf(packet));
        }
    }
    return records;
}

std::string writeRawRecord(uint32_t size, uint32_t beginOfStream, uint32_t endOfStream, int64_t granulePosition,
                           int64_t packetNumber, const std::string& data) {
    std::string out;
    appendLittleEndian(out, size, 4);
    appendLittleEndian(out, beginOfStream, 4);
    appendLittleEndian(out, endOfStream, 4);
    appendLittleEndian(out, static_cast<uint64_t>(granulePosition), 8);
    appendLittleEndian(out, static_cast<uint64_t>(packetNumber), 8);
    return out + data;
}

std::string writeTheoraRecords(const std::vector<TheoraRecord>& records) {
    std::string out;
    for (const TheoraRecord& r : records) {
        out += writeRawRecord(static_cast<uint32_t>(r.data.size()), r.beginOfStream, r.endOfStream, r.granulePosition,
                              r.packetNumber, r.data);
    }
    return out;
}

std::string writeTheoraFile(const std::vector<YuvFrame>& frames, int quality) {
    return writeTheoraRecords(encodeTheora(frames, quality));
}

} // namespace devtools
