// PNG loading: a 1024 x 1024 RGBA image through the engine's stream and decoder into a surface,
// beside libpng's simplified API reading the same bytes into a buffer of the same layout.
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
const std::string& testImage() {
    static const std::string bytes = [] {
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
        engine::Ref<MemoryWriter> writer(new MemoryWriter());
        surface->saveAsPng(writer.get());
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

BENCHMARK(PngLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PngLoad_Libpng)->Unit(benchmark::kMillisecond);

} // namespace
