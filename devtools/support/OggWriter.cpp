// The Ogg Vorbis fixture writer.
#include "devtools/support/OggWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace devtools {

namespace {

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Everything libvorbisenc needs for one stream, torn down in one place.
class Encoder {
public:
    Encoder(int channels, int rate, int serial) {
        vorbis_info_init(&m_info);
        m_ok = vorbis_encode_init_vbr(&m_info, channels, rate, 0.5f) == 0;
        vorbis_comment_init(&m_comment);
        if (m_ok) {
            vorbis_analysis_init(&m_dsp, &m_info);
            vorbis_block_init(&m_dsp, &m_block);
        }
        ogg_stream_init(&m_stream, serial);
    }
    ~Encoder() {
        ogg_stream_clear(&m_stream);
        if (m_ok) {
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool ok() const { return m_ok; }

    void writeHeaders(std::string& out) {
        ogg_packet header;
        ogg_packet comment;
        ogg_packet code;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comment, &code);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comment);
        ogg_stream_packetin(&m_stream, &code);
        ogg_page page;
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            appendPage(out, page);
        }
    }

    void writeSamples(const std::vector<int16_t>& samples, int channels, std::string& out) {
        const size_t frames = samples.size() / static_cast<size_t>(channels);
        constexpr size_t kStep = 1024;
        for (size_t done = 0; done < frames; done += kStep) {
            const size_t n = std::min(kStep, frames - done);
            float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] =
                        samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(n));
            drain(out);
        }
        vorbis_analysis_wrote(&m_dsp, 0);
        drain(out);
        ogg_page page;
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            appendPage(out, page);
        }
    }

private:
    void drain(std::string& out) {
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) != 0) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0) {
                    appendPage(out, page);
                }
            }
        }
    }

    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
    bool m_ok = false;
};

} // namespace

std::vector<int16_t> makeTone(int frames, int rate, int channels, double frequency, double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::cos(2.0 * std::numbers::pi * frequency * i / rate);
        for (int c = 0; c < channels; ++c) {
            samples.push_back(static_cast<int16_t>(std::lround(value)));
        }
    }
    return samples;
}

std::string writeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, int serial) {
    Encoder encoder(channels, rate, serial);
    std::string out;
    if (!encoder.ok()) {
        return out;
    }
    encoder.writeHeaders(out);
    encoder.writeSamples(samples, channels, out);
    return out;
}

void setLastGranule(std::string& ogg, int64_t granule) {
    const size_t at = ogg.rfind("OggS");
    if (at == std::string::npos || ogg.size() < at + 27) {
        return;
    }
    auto* page = reinterpret_cast<unsigned char*>(ogg.data() + at);
    const size_t segments = page[26];
    if (ogg.size() < at + 27 + segments) {
        return;
    }
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; ++i) {
        bodyLength += page[27 + i];
    }
    for (int i = 0; i < 8; ++i) {
        page[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i));
    }
    ogg_page view;
    view.header = page;
    view.header_len = static_cast<long>(27 + segments);
    view.body = page + 27 + segments;
    view.body_len = static_cast<long>(std::min(bodyLength, ogg.size() - at - 27 - segments));
    ogg_page_checksum_set(&view);
}

} // namespace devtools
