// Screens: loading a 300-element layout file (parse, build, register) beside expat parsing the same
// bytes, and drawing one 800 x 600 menu layout through the software draw context beside pixman
// compositing the same images at the same places. The layout files are served from memory.
#include "bench/MemoryInput.h"
#include "devtools/support/FileEngine.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "tools/ScreenLayout.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <expat.h>
#include <map>
#include <pixman.h>
#include <string>
#include <vector>

namespace {

using dxdriver::EngineSurface;

// Scales each colour by a / 255, truncating. For example, (200, 100, 50, 128) gives 100, 50 and 25
// under alpha 128.
uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// A picture with a soft-edged disc on a clear margin; opaque pictures fill their whole area.
engine::Ref<EngineSurface> picture(int width, int height, bool opaque, uint32_t seed) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    const dxdriver::LockedArea area = *s->lockAll();
    const float cx = static_cast<float>(width) / 2;
    const float cy = static_cast<float>(height) / 2;
    // For 200 x 50 this gives cx = 100, cy = 25 and radius 23.75.
    const float radius = std::min(cx, cy) * 0.95f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scaling x by cy / cx stretches the disc into an ellipse that fits the rectangle. The
            // + 0.5 samples pixel centres.
            const float d =
                std::hypot((static_cast<float>(x) + 0.5f - cx) * cy / cx, static_cast<float>(y) + 0.5f - cy);
            // Solid inside radius - 2, then a ramp of 127 per pixel. For example, d = radius - 1
            // gives 127.
            uint32_t a = d < radius - 2 ? 255 : d < radius ? static_cast<uint32_t>((radius - d) * 127) : 0;
            // Opaque pictures ignore the disc and are solid everywhere.
            if (opaque) {
                a = 255;
            }
            // Red follows x and green follows y. Blue comes from the seed: seed 1 gives 160, 2
            // gives 230, 3 gives 300 & 255 = 44.
            area.row(y)[x] = premultiplied(static_cast<uint32_t>(x * 255 / width),
                                           static_cast<uint32_t>(y * 255 / height), (seed * 70 + 90) & 255, a);
        }
    }
    s->unlock();
    return s;
}

struct Placed {
    // Key into both BenchEngine's pictures and the menu layout's file attributes.
    std::string file;
    int x;
    int y;
    // Writes alphaType="none" into the layout and selects PIXMAN_OP_SRC in the pixman draw.
    bool opaque;
};

// The menu: a full-screen backdrop, a panel, six buttons and twelve icons.
std::vector<Placed> menuPictures() {
    // The backdrop covers the whole 800 x 600 frame at the origin.
    std::vector<Placed> placed = {{"img/backdrop.png", 0, 0, true}, {"img/panel.png", 200, 100, false}};
    for (int i = 0; i < 6; ++i) {
        // Six buttons at x = 300, from y = 140 down to 440 in steps of 60.
        placed.push_back({"img/button.png", 300, 140 + i * 60, false});
    }
    for (int i = 0; i < 12; ++i) {
        // Two icons per row, at x = 220 and 540. For example, i = 5 uses icon1 at (540, 260).
        // Together with the backdrop, panel and buttons this makes 20 images, the count
        // ScreenDraw_Ours checks.
        placed.push_back({"img/icon" + std::to_string(i % 4) + ".png", 220 + (i % 2) * 320, 140 + (i / 2) * 60, false});
    }
    return placed;
}

std::map<std::string, std::string>& files() {
    // Built on first call and kept for the process. Keys are resource paths and values are the XML
    // text.
    static std::map<std::string, std::string> all = [] {
        std::map<std::string, std::string> f;
        // 50 rows of six elements: a group, an image, a rectangle, a text, a selector and its image.
        std::string big = "<screen name=\"big\" defaultAction=\"ok\" cancelAction=\"back\">\n";
        for (int i = 0; i < 50; ++i) {
            const std::string n = std::to_string(i);
            // Rows are laid out on five columns 160 apart and ten rows 60 apart. Row 49 sits at
            // (640, 540).
            big += "  <group name=\"row" + n + "\" x=\"" + std::to_string(i % 5 * 160) + "\" y=\"" +
                   std::to_string(i / 5 * 60) + "\">\n    <image name=\"icon" + n + "\" file=\"img/icon" +
                   std::to_string(i % 4) + ".png\" x=\"4\" y=\"4\" pivot=\"upperleft\"/>\n    <rect name=\"bar" + n +
                   "\" bounds=\"40,8,150,20\" color=\"40,80," + std::to_string(i * 5) + "\" opacity=\"0.5\"/>\n" +
                   "    <text name=\"label" + n + "\" font=\"pixel\" string=\"ROW " + n +
                   "\" x=\"44\" y=\"24\" color=\"255,255,0\"/>\n    <selector name=\"state" + n +
                   "\" x=\"120\" y=\"4\"><image file=\"img/icon0.png\"/></selector>\n  </group>\n";
        }
        big += "</screen>\n";
        // Its rows name their last text label49, which ScreenLoad_Ours looks up.
        f["layouts/big.xml"] = big;
        std::string menu = "<screen name=\"menu\">\n";
        // One image element per menu picture, at the same places the pixman draw uses.
        for (const Placed& p : menuPictures()) {
            menu += "  <image file=\"" + p.file + "\" x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) +
                    "\"" + (p.opaque ? " alphaType=\"none\"" : "") + "/>\n";
        }
        menu += "</screen>\n";
        f["layouts/menu.xml"] = menu;
        return f;
    }();
    return all;
}

// The tools' engine with layout files in memory and pictures made on demand.
class BenchEngine final : public devtools::FileEngine {
public:
    BenchEngine() {
        // Originals kept by path. createImageSurface hands out copies.
        m_pictures["img/backdrop.png"] = picture(800, 600, true, 1);
        m_pictures["img/panel.png"] = picture(400, 400, false, 2);
        m_pictures["img/button.png"] = picture(200, 50, false, 3);
        for (int i = 0; i < 4; ++i) {
            m_pictures["img/icon" + std::to_string(i) + ".png"] = picture(32, 32, false, 4 + static_cast<uint32_t>(i));
        }
        // The engine's caches hold what anyone holds: keep every picture and the font alive.
        for (const auto& [name, surface] : m_pictures) {
            // The Refs held here keep every picture alive for the engine's lifetime.
            m_held.push_back(getImage(name));
        }
        m_font = new engine::Font(nullptr);
        // Glyphs come from a 128 x 128 generated picture.
        m_font->image = picture(128, 128, false, 9);
        m_font->height = 10;
        m_font->spaceWidth = 4;
        for (int c = 32; c < 127; ++c) {
            // Every code from 32 to 126 gets the same glyph arguments.
            m_font->addGlyph(static_cast<unsigned char>(c), 0, 5, 1);
        }
        // The name the big layout's text elements give as font="pixel".
        fontCache.insert("pixel", m_font.get());
    }
    bool resourceExists(const std::string& name) override {
        // True for both generated pictures and layout files.
        return m_pictures.count(name) != 0 || files().count(name) != 0;
    }
    engine::InputStream* openResource(const std::string& name) override {
        const auto found = files().find(name);
        // Only layout files are served as streams, each call wrapping the stored text in a new
        // MemoryInput. Picture names return nullptr here and arrive through createImageSurface.
        return found == files().end() ? nullptr : new bench::MemoryInput(found->second);
    }
    engine::Surface* createImageSurface(const std::string& name) override {
        const auto found = m_pictures.find(name);
        // An unknown name still gets a fresh surface, left at its initial size, rather than
        // nullptr.
        auto* surface = new EngineSurface();
        if (found != m_pictures.end()) {
            surface->resize(found->second->getWidth(), found->second->getHeight());
            const dxdriver::LockedArea from = *found->second->lockAll();
            const dxdriver::LockedArea to = *surface->lockAll();
            // Copies width pixels per row through row(), so the two surfaces' pitches need not
            // match.
            for (int y = 0; y < from.height; ++y) {
                std::copy(from.row(y), from.row(y) + from.width, to.row(y));
            }
            surface->unlock();
            found->second->unlock();
        }
        return surface;
    }
    engine::Surface* createSurface(int width, int height) override {
        auto* surface = new EngineSurface();
        surface->resize(width, height);
        return surface;
    }
    engine::DrawContext* createDrawContext(engine::Surface* target) override {
        // dynamic_cast gives nullptr for a target that is not an AbstractSurface.
        return new dxdriver::DXDrawContext(dynamic_cast<dxdriver::AbstractSurface*>(target));
    }

    // Public so the benchmarks can reach the original pictures.
    std::map<std::string, engine::Ref<EngineSurface>> m_pictures;
    std::vector<engine::Ref<engine::Surface>> m_held;
    engine::Ref<engine::Font> m_font;
};

void ScreenLoad_Ours(benchmark::State& state) {
    BenchEngine engine;
    {
        // One load outside timing must reach label49, the last row's text. A layout that stops
        // early is then reported instead of timed.
        const engine::Ref<ScreenLayout> check(new ScreenLayout());
        if (!check->loadLayout("layouts/big.xml", nullptr) || !check->getTextItem("label49", false)) {
            state.SkipWithError("the generated layout did not load completely");
            return;
        }
    }
    for (auto _ : state) {
        // Built and released inside the loop, so parsing, building, registering and teardown are
        // all timed.
        const engine::Ref<ScreenLayout> layout(new ScreenLayout());
        benchmark::DoNotOptimize(layout->loadLayout("layouts/big.xml", nullptr));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files()["layouts/big.xml"].size()));
    // 50 rows of six elements is 300. The enclosing screen element is not counted.
    state.SetItemsProcessed(state.iterations() * 300);
}

void XMLCALL countStart(void* data, const XML_Char*, const XML_Char**) {
    // Counts every start tag through the user-data pointer: 301 for big.xml, including screen.
    ++*static_cast<int64_t*>(data);
}

void XMLCALL ignoreEnd(void*, const XML_Char*) {}

void ScreenLoad_ExpatParseOnly(benchmark::State& state) {
    const std::string& text = files()["layouts/big.xml"];
    for (auto _ : state) {
        int64_t elements = 0;
        // A new parser per iteration, matching the fresh layout per iteration above.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(parser, countStart, ignoreEnd);
        // The whole text in one call with isFinal set. A failure marks the run skipped but does
        // not leave the loop.
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) {
            state.SkipWithError("expat refused the generated layout");
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * 300);
}

void ScreenDraw_Ours(benchmark::State& state) {
    BenchEngine engine;
    const engine::Ref<ScreenLayout> layout(new ScreenLayout());
    // The 20 images menuPictures places, so a partial load is skipped rather than timed.
    if (!layout->loadLayout("layouts/menu.xml", nullptr) || layout->getChildCount() != 20) {
        state.SkipWithError("the menu layout did not load");
        return;
    }
    const engine::Ref<EngineSurface> target = engine.m_pictures["img/backdrop.png"];
    const engine::Ref<EngineSurface> frame(new EngineSurface());
    frame->resize(800, 600);
    // Draws into its own 800 x 600 frame.
    const engine::Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(frame.get()));
    for (auto _ : state) {
        // Each frame starts from the same saved draw state and returns to it afterwards.
        ctx->pushState();
        layout->prepareDraw(ctx.get());
        layout->draw(ctx.get());
        ctx->popState();
        benchmark::ClobberMemory();
    }
    // One item per frame drawn.
    state.SetItemsProcessed(state.iterations());
}

void ScreenDraw_Pixman(benchmark::State& state) {
    BenchEngine engine;
    const engine::Ref<EngineSurface> frame(new EngineSurface());
    frame->resize(800, 600);
    const auto wrap = [](EngineSurface& s) {
        const dxdriver::LockedArea area = *s.lockAll();
        pixman_image_t* image =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width, area.height, area.bits, area.pitch * 4);
        s.unlock();
        return image;
    };
    pixman_image_t* const dst = wrap(*frame);
    struct Source {
        pixman_image_t* image;
        Placed placed;
        int width;
        int height;
    };
    std::vector<Source> sources;
    for (const Placed& p : menuPictures()) {
        // Every path in menuPictures is filled in BenchEngine's constructor, so the lookup finds
        // an existing picture.
        EngineSurface& s = *engine.m_pictures[p.file];
        sources.push_back({wrap(s), p, s.getWidth(), s.getHeight()});
    }
    for (auto _ : state) {
        for (const Source& s : sources) {
            // The opaque backdrop is copied with SRC. The rest blend with OVER, at the layout's
            // places.
            pixman_image_composite32(s.placed.opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, s.image, nullptr, dst, 0, 0, 0,
                                     0, s.placed.x, s.placed.y, s.width, s.height);
        }
        benchmark::ClobberMemory();
    }
    // Sources are released before dst. The surfaces stay owned by engine and frame.
    for (const Source& s : sources) {
        pixman_image_unref(s.image);
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ScreenLoad_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenLoad_ExpatParseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenDraw_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenDraw_Pixman)->Unit(benchmark::kMicrosecond);

} // namespace
