// JPEG loading: a 1024 x 1024 photograph-like image through the engine's stream and decoder into a
// surface, beside libjpeg decoding the same bytes straight into a buffer of the same layout.
#include "bench/MemoryInput.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/JpegDecoder.h"
#include "dxdriver/LockedArea.h"
#include "engine/Ref.h"
#include "tests/support/ImageWriters.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;

// Soft shapes with fine noise at quality 90, as a background picture of the game would be.
const std::string& testImage() {
    static const std::string bytes = [] {
        testsupport::JpegImage image;
        image.width = kSide;
        image.height = kSide;
        image.quality = 90;
        image.samples.resize(static_cast<size_t>(kSide) * kSide * 3);
        uint32_t seed = 12345;
        size_t at = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>(seed >> 28);
                const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
                image.samples[at++] = static_cast<uint8_t>(128 + 100 * wave + noise);
                image.samples[at++] = static_cast<uint8_t>((x + y) / 8 + noise);
                image.samples[at++] = static_cast<uint8_t>(200 - y / 6 + noise);
            }
        }
        return testsupport::writeJpeg(image);
    }();
    return bytes;
}

void JpegDecode_Ours(benchmark::State& state) {
    const std::string& bytes = testImage();
    engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    for (auto _ : state) {
        dxdriver::JpegDecoder decoder;
        decoder.open(new bench::MemoryInput(bytes));
        surface->resize(decoder.getWidth(), decoder.getHeight());
        decoder.readImage(*surface->lockAll());
        surface->unlock();
        benchmark::DoNotOptimize(surface->lockAll()->bits);
        surface->unlock();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

// libjpeg-turbo's own B, G, R, A output: no repacking after the library. Each image gets a new
// block, as each load gets a surface.
void JpegDecode_Libjpeg(benchmark::State& state) {
    const std::string& bytes = testImage();
    for (auto _ : state) {
        auto pixels = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(kSide) * kSide);
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(&pixels[static_cast<size_t>(info.output_scanline) * kSide]);
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

} // namespace

BENCHMARK(JpegDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecode_Libjpeg)->Unit(benchmark::kMillisecond);
