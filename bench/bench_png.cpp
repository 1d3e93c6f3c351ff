// PNG loading: a 1024 x 1024 RGBA image through the engine's stream and decoder into a surface,
// beside libpng's simplified API reading the same bytes into a buffer of the same layout. PNG
// saving: the same picture's surface through the engine's encoder into memory, beside libpng
// writing the same pixels with the same settings.
#include "bench/MemoryInput.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/Writer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;

class MemoryWriter : public engine::Object, public engine::Writer {
public:
    void close() override {}
    int write(const void* data, unsigned count) override {
        bytes.append(static_cast<const char*>(data), count);
        return static_cast<int>(count);
    }
    void flush() override {}

    std::string bytes;
};

// Smooth gradients with a little noise and varied alpha, compressed by the engine's own writer at
// its default level, as a building image saved by the game would be.
engine::Ref<dxdriver::EngineSurface> testSurface() {
    engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    surface->resize(kSide, kSide);
    dxdriver::LockedArea* area = surface->lockAll();
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = seed >> 29;
            area->row(y)[x] = static_cast<uint32_t>((x ^ y) & 0xff) << 24 | ((x + noise) & 0xff) << 16 |
                              ((y + noise) & 0xff) << 8 | ((x + y) / 8 & 0xff);
        }
    }
    surface->unlock();
    return surface;
}

const std::string& testImage() {
    static const std::string bytes = [] {
        engine::Ref<MemoryWriter> writer(new MemoryWriter());
        testSurface()->saveAsPng(writer.get());
        return writer->bytes;
    }();
    return bytes;
}

void PngLoad_Ours(benchmark::State& state) {
    const std::string& bytes = testImage();
    engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    for (auto _ : state) {
        surface->loadPng(new bench::MemoryInput(bytes));
        benchmark::DoNotOptimize(surface->lockAll()->bits);
        surface->unlock();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

void PngLoad_Libpng(benchmark::State& state) {
    const std::string& bytes = testImage();
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            state.SkipWithError(image.message);
            break;
        }
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

void PngEncode_Ours(benchmark::State& state) {
    const engine::Ref<dxdriver::EngineSurface> surface = testSurface();
    for (auto _ : state) {
        engine::Ref<MemoryWriter> writer(new MemoryWriter());
        surface->saveAsPng(writer.get());
        benchmark::DoNotOptimize(writer->bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

void appendToString(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp) {}

// The encoder's settings: 8-bit RGBA from B, G, R, A bytes, default compression and filters, a
// black background chunk, row by row into memory.
void PngEncode_Libpng(benchmark::State& state) {
    const engine::Ref<dxdriver::EngineSurface> surface = testSurface();
    const dxdriver::LockedArea area = *surface->lockAll();
    surface->unlock();
    for (auto _ : state) {
        std::string bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng refused to write");
            png_destroy_write_struct(&png, &info);
            break;
        }
        png_set_write_fn(png, &bytes, appendToString, flushNothing);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color_16 black{};
        png_set_bKGD(png, info, &black);
        png_set_bgr(png);
        png_write_info(png, info);
        for (int y = 0; y < kSide; ++y) {
            png_write_row(png, reinterpret_cast<png_const_bytep>(area.row(y)));
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

BENCHMARK(PngLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PngLoad_Libpng)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(PngEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncode_Libpng)->Unit(benchmark::kMillisecond);
