// Theora frame files: decoding 256 x 256 frames and converting them into surfaces through the
// engine's reader, beside libtheora's decode of the same packets with a plain scalar conversion
// into the same kind of surface, and beside libtheora's decode alone. Items per second are frames
// per second.
#include "bench/MemoryInput.h"
#include "devtools/support/FileEngine.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/TheoraFrameReader.h"
#include "tests/support/TheoraWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <string>
#include <theora/theora.h>
#include <vector>

namespace {

constexpr int kSide = 256;
// 60 frames, each 256 × 256.
constexpr int kFrames = 60;

// A lit ball crossing a shaded background: a key frame, then frames that each carry motion.
const std::vector<testsupport::TheoraRecord>& records() {
    static const std::vector<testsupport::TheoraRecord> encoded = [] {
        std::vector<testsupport::YuvFrame> frames;
        for (int n = 0; n < kFrames; ++n) {
            testsupport::YuvFrame frame = testsupport::flatFrame(kSide, kSide, 0, 128, 128);
            // The ball moves 3 pixels right per frame, from 40 to 217, and swings up to 60 pixels
            // either side of 128 vertically.
            const double cx = 40.0 + 3.0 * n;
            const double cy = 128.0 + 60.0 * std::sin(n * 0.2);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    // Inside the 36-pixel radius the luma falls from 220 at the centre to 148 at
                    // the rim; outside it is a diagonal ramp from 40 up to 167.
                    const double level = d < 36.0 ? 220.0 - d * 2.0 : 40.0 + (x + y) * 0.25;
                    frame.y[static_cast<size_t>(y * kSide + x)] = static_cast<uint8_t>(level);
                }
            }
            for (int y = 0; y < kSide / 2; ++y) {
                for (int x = 0; x < kSide / 2; ++x) {
                    // The chroma planes are half size each way, so sample (x, y) is tested at luma
                    // position (2x, 2y).
                    const bool inside = std::hypot(2 * x - cx, 2 * y - cy) < 36.0;
                    frame.u[static_cast<size_t>(y * kSide / 2 + x)] = static_cast<uint8_t>(inside ? 90 : 128 + x / 4);
                    frame.v[static_cast<size_t>(y * kSide / 2 + x)] = static_cast<uint8_t>(inside ? 200 : 120 + y / 4);
                }
            }
            frames.push_back(std::move(frame));
        }
        return testsupport::encodeTheora(frames, 48);
    }();
    return encoded;
}

// The tools' engine with the one frame file in memory and the engine's real surfaces.
class BenchEngine final : public devtools::FileEngine {
public:
    // The frame file is written from the records once, when the engine is made, and
    // setLooseFiles(true) is called.
    BenchEngine() : m_file(testsupport::writeTheoraRecords(records())) { setLooseFiles(true); }
    // Only anim/ball.tfr exists; any other path is reported missing and opens as null.
    bool nativeFileExists(const std::string& path) override { return path == "anim/ball.tfr"; }
    engine::InputStream* nativeOpenFile(const std::string& path) override {
        // Each open gets a new MemoryInput over the same m_file.
        return path == "anim/ball.tfr" ? new bench::MemoryInput(m_file) : nullptr;
    }
    // Surfaces requested from the engine are real EngineSurfaces of the requested size.
    engine::Surface* createSurface(int width, int height) override {
        auto* surface = new dxdriver::EngineSurface();
        surface->resize(width, height);
        return surface;
    }

private:
    std::string m_file;
};

void TheoraFrame_Ours(benchmark::State& state) {
    BenchEngine engine;
    engine::TheoraFrameReader reader;
    // If the first open fails, the run stops before any timing.
    if (!reader.open("anim/ball.tfr")) {
        state.SkipWithError("the frame file did not open");
        return;
    }
    for (auto _ : state) {
        // After the last frame the file is reopened with the timer paused, so only decoding and
        // conversion count; the result of the reopen is not checked.
        if (reader.isEndOfStream()) {
            state.PauseTiming();
            reader.open("anim/ball.tfr");
            state.ResumeTiming();
        }
        // Each call yields one surface, and the Ref releases it at the end of the iteration.
        engine::Ref<engine::Surface> frame = reader.nextFrame();
        benchmark::DoNotOptimize(frame.get());
    }
    state.SetItemsProcessed(state.iterations());
}

// libtheora's legacy decoder over the same packets, started afresh at the end of the stream.
class LibtheoraDecoder {
public:
    LibtheoraDecoder() { start(); }
    ~LibtheoraDecoder() { stop(); }
    LibtheoraDecoder(const LibtheoraDecoder&) = delete;
    LibtheoraDecoder& operator=(const LibtheoraDecoder&) = delete;

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_next >= records().size(); }
    void restart() {
        stop();
        start();
    }
    // There is no bounds check, so callers test atEnd first; the result is the member m_picture,
    // which the next call overwrites, and the decode functions' return values are ignored.
    const yuv_buffer& decodeNext() {
        ogg_packet packet = packetOf(records()[m_next++]);
        theora_decode_packetin(&m_state, &packet);
        theora_decode_YUVout(&m_state, &m_picture);
        return m_picture;
    }

private:
    static ogg_packet packetOf(const testsupport::TheoraRecord& r) {
        ogg_packet packet{};
        // The packet points into the record's bytes without copying them; records() is a static,
        // so those bytes outlive the packet.
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(r.data.data()));
        packet.bytes = static_cast<long>(r.data.size());
        packet.b_o_s = r.beginOfStream;
        packet.e_o_s = r.endOfStream;
        packet.granulepos = r.granulePosition;
        packet.packetno = r.packetNumber;
        return packet;
    }
    void start() {
        theora_info_init(&m_info);
        theora_comment comment;
        theora_comment_init(&comment);
        m_ok = true;
        // The first three packets are Theora's headers; the loop leaves m_next at 3, so decodeNext
        // starts with the first frame packet.
        for (m_next = 0; m_next < 3; ++m_next) {
            ogg_packet packet = packetOf(records()[m_next]);
            // Once a header fails, && skips decoding the rest.
            m_ok = m_ok && theora_decode_header(&m_info, &comment, &packet) == 0;
        }
        theora_comment_clear(&comment);
        // The decoder is set up only after all three headers have been read.
        m_ok = m_ok && theora_decode_init(&m_state, &m_info) == 0;
    }
    void stop() {
        // The decoder state is cleared only when start set it up, while the info is always
        // cleared; after a header failure m_ok is false, so theora_clear is skipped.
        if (m_ok) {
            theora_clear(&m_state);
        }
        theora_info_clear(&m_info);
    }

    theora_info m_info{};
    theora_state m_state{};
    yuv_buffer m_picture{};
    size_t m_next = 0;
    bool m_ok = false;
};

void TheoraDecode_Libtheora(benchmark::State& state) {
    LibtheoraDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora refused the headers");
        return;
    }
    for (auto _ : state) {
        // This is the same paused restart as on the engine side, so setup is not timed.
        if (decoder.atEnd()) {
            state.PauseTiming();
            decoder.restart();
            state.ResumeTiming();
        }
        const yuv_buffer& picture = decoder.decodeNext();
        benchmark::DoNotOptimize(picture.y);
    }
    state.SetItemsProcessed(state.iterations());
}

// libtheora's decode, then the conversion pixel by pixel into a new surface, as a frame is made
// without any vector code or reuse of chroma rows.
void TheoraFrame_PlainConvert(benchmark::State& state) {
    LibtheoraDecoder decoder;
    if (!decoder.ok()) {
        state.SkipWithError("libtheora refused the headers");
        return;
    }
    for (auto _ : state) {
        if (decoder.atEnd()) {
            state.PauseTiming();
            decoder.restart();
            state.ResumeTiming();
        }
        const yuv_buffer& decoded = decoder.decodeNext();
        // libtheora's planes and strides pass through unchanged; only the pointers are copied, not
        // the pixels.
        engine::YuvPicture picture;
        picture.y = decoded.y;
        picture.u = decoded.u;
        picture.v = decoded.v;
        picture.yStride = decoded.y_stride;
        picture.chromaStride = decoded.uv_stride;
        picture.chromaWidth = decoded.uv_width;
        picture.chromaHeight = decoded.uv_height;
        // A new 256 × 256 surface for each frame, so allocating it is part of the timed work.
        engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
        surface->resize(kSide, kSide);
        dxdriver::LockedArea* area = surface->lockAll();
        // convertPictureReference writes the whole frame through the locked area's bits and pitch.
        engine::convertPictureReference(picture, kSide, kSide, area->bits, area->pitch);
        surface->unlock();
        benchmark::DoNotOptimize(surface.get());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// All three report microseconds, and their items per second are frames per second.
BENCHMARK(TheoraFrame_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(TheoraFrame_PlainConvert)->Unit(benchmark::kMicrosecond);
BENCHMARK(TheoraDecode_Libtheora)->Unit(benchmark::kMicrosecond);
