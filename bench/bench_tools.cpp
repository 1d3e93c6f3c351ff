// The presentation framework's hot paths beside their peers: a theme look-up as cell creation
// makes it beside a find in a hash map of pre-lowered names, and a 512 x 512 composite of four
// layers beside pixman compositing the same layers.
#include "dxdriver/EngineSurface.h"
#include "engine/Ref.h"
#include "tools/Theme.h"
#include "tools/ThemeSurfaceComposite.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <pixman.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using dxdriver::EngineSurface;

// Three hundred names; the look-up loops step through them by 7, which shares no factor with 300,
// so every name is visited once before any repeats.
constexpr int kNames = 300;
constexpr int kSide = 512;

// Gives "Cell_Grass_000" to "Cell_Grass_299", zero-padded to three digits, so all names share a
// long prefix and differ only at the end.
std::vector<std::string> cellImageNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Cell_Grass_%03d", i);
        names.emplace_back(name);
    }
    return names;
}

// Fills a new surface with 16 x 16 tiles whose alpha cycles through 1, 128 and 255 by (x/16 + y/16
// + seed) % 3. Red follows x, green follows y and blue is fixed by the seed. Each is scaled by
// alpha, so no channel exceeds it. For example, at width 512, x 256 and alpha 128, red = (256 *
// 255 / 512) * 128 / 255 = 127 * 128 / 255 = 63.
engine::Ref<EngineSurface> picture(int width, int height, uint32_t seed) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t a = ((x / 16 + y / 16 + seed) % 3) * 127 + 1;
            const uint32_t r = (x * 255 / width) * a / 255;
            const uint32_t g = (y * 255 / height) * a / 255;
            // Seed 1 gives (70 + 90) & 255 = 160 before scaling.
            const uint32_t b = ((seed * 70 + 90) & 255) * a / 255;
            area.row(y)[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    s->unlock();
    return s;
}

// ---- look-ups ----

void ThemeLookup_Ours(benchmark::State& state) {
    const std::vector<std::string> names = cellImageNames();
    const engine::Ref<Theme> parent(new Theme());
    const engine::Ref<Theme> theme(new Theme());
    theme->setParent(parent.get());
    // One 8 x 8 surface is shared by every name, so the setup stays small and only the look-up is
    // timed.
    const engine::Ref<EngineSurface> surface = picture(8, 8, 1);
    for (const std::string& name : names) {
        theme->addSurface(name, surface.get());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(theme->getSurface(names[i], false));
        // Steps 7 names ahead and wraps past the end: from 294, 301 becomes 1.
        i = i + 7 < names.size() ? i + 7 : (i + 7) % names.size();
    }
}
BENCHMARK(ThemeLookup_Ours);

void ThemeLookup_HashMap(benchmark::State& state) {
    const std::vector<std::string> names = cellImageNames();
    std::vector<std::string> lowered;
    const engine::Ref<EngineSurface> surface = picture(8, 8, 1);
    std::unordered_map<std::string, engine::Surface*> table;
    for (const std::string& name : names) {
        std::string key = name;
        // Lowers ASCII capitals by adding 32, so "Cell" becomes "cell". This is done before
        // timing, so the loop below measures the find alone.
        for (char& c : key) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        table[key] = surface.get();
        lowered.push_back(key);
    }
    size_t i = 0;
    for (auto _ : state) {
        // Every key in lowered was inserted above, so find never returns end here.
        benchmark::DoNotOptimize(table.find(lowered[i])->second);
        i = i + 7 < lowered.size() ? i + 7 : (i + 7) % lowered.size();
    }
}
BENCHMARK(ThemeLookup_HashMap);

// ---- composites ----

struct Layers {
    engine::Ref<EngineSurface> base = picture(kSide, kSide, 1);
    engine::Ref<EngineSurface> add = picture(kSide, kSide, 2);
    engine::Ref<EngineSurface> mask = picture(kSide, kSide, 3);
    engine::Ref<EngineSurface> antimask = picture(kSide, kSide, 4);
    // Half height, so this layer covers only the top 256 rows of the others.
    engine::Ref<EngineSurface> overwrite = picture(kSide, kSide / 2, 5);
};

void CompositeBuild512_Ours(benchmark::State& state) {
    const Layers layers;
    const engine::Ref<Theme> theme(new Theme());
    theme->addSurface("base", layers.base.get());
    theme->addSurface("glow", layers.add.get());
    theme->addSurface("cut", layers.mask.get());
    theme->addSurface("hole", layers.antimask.get());
    theme->addSurface("band", layers.overwrite.get());
    for (auto _ : state) {
        // Made anew inside the loop, so its construction and layer setup are timed together with
        // the build.
        const engine::Ref<ThemeSurfaceComposite> composite(new ThemeSurfaceComposite("c"));
        composite->addLayer("base", "");
        composite->addLayer("glow", "add");
        composite->addLayer("cut", "mask");
        composite->addLayer("hole", "antimask");
        composite->addLayer("band", "overwrite");
        benchmark::DoNotOptimize(composite->build(*theme));
    }
    // Counts pixels: 512 * 512 = 262144 per iteration, the full size, even though the band covers
    // half.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(CompositeBuild512_Ours)->Unit(benchmark::kMillisecond);

// Pixman is handed the surface's own pixel memory. The stride is pitch * 4 because pixman takes
// bytes and a8r8g8b8 pixels are four bytes each.
pixman_image_t* wrap(EngineSurface& surface) {
    const dxdriver::LockedArea area = *surface.lockAll();
    surface.unlock();
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width, area.height, area.bits, area.pitch * 4);
}

void CompositeBuild512_Pixman(benchmark::State& state) {
    Layers layers;
    pixman_image_t* const base = wrap(*layers.base);
    pixman_image_t* const add = wrap(*layers.add);
    pixman_image_t* const mask = wrap(*layers.mask);
    pixman_image_t* const antimask = wrap(*layers.antimask);
    pixman_image_t* const overwrite = wrap(*layers.overwrite);
    for (auto _ : state) {
        // A new result each time, as a composite makes its own surface.
        engine::Ref<EngineSurface> result(new EngineSurface());
        result->resize(kSide, kSide);
        // Wraps the new surface's memory, so pixman writes straight into result.
        pixman_image_t* const out = wrap(*result);
        // SRC copies the base. ADD then sums the glow in, saturating at 255. IN_REVERSE scales the
        // result by the mask's alpha, and OUT_REVERSE scales it by one minus the antimask's alpha.
        pixman_image_composite32(PIXMAN_OP_SRC, base, nullptr, out, 0, 0, 0, 0, 0, 0, kSide, kSide);
        pixman_image_composite32(PIXMAN_OP_ADD, add, nullptr, out, 0, 0, 0, 0, 0, 0, kSide, kSide);
        pixman_image_composite32(PIXMAN_OP_IN_REVERSE, mask, nullptr, out, 0, 0, 0, 0, 0, 0, kSide, kSide);
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, antimask, nullptr, out, 0, 0, 0, 0, 0, 0, kSide, kSide);
        // Replaces only the top kSide / 2 rows, the band's height.
        pixman_image_composite32(PIXMAN_OP_SRC, overwrite, nullptr, out, 0, 0, 0, 0, 0, 0, kSide, kSide / 2);
        // Released each pass before result, whose memory it points into, is freed.
        pixman_image_unref(out);
        benchmark::DoNotOptimize(result.get());
    }
    // Released while layers, whose pixels these images point into, are still alive.
    for (pixman_image_t* image : {base, add, mask, antimask, overwrite}) {
        pixman_image_unref(image);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(CompositeBuild512_Pixman)->Unit(benchmark::kMillisecond);

} // namespace
