// Text: 300 glyphs of a bitmap font laid out and drawn through the software draw context into an
// 800 x 600 surface, beside a plain loop that lays out the same glyphs from the same metrics and
// composites each one, premultiplied source-over, pixel by pixel.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/DrawContext.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int kLines = 10;
// Ten lines of thirty characters make 300 glyphs a pass.
constexpr int kLineLength = 30;

// Characters 33 to 122, each a soft-edged blob of its own width, premultiplied, packed by the font.
engine::Ref<engine::Font> makeFont() {
    engine::Ref<engine::Font> font(new engine::Font(nullptr));
    engine::Ref<dxdriver::EngineSurface> image(new dxdriver::EngineSurface());
    image->resize(256, 256);
    // Cleared to transparent, so everything outside the glyph rectangles contributes nothing.
    image->fill(engine::Color(0, 0, 0, 0));
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    font->image = image;
    font->height = 22;
    font->spaceWidth = 6;
    font->gap = 1;
    font->leftOverlap = 1;
    font->rightOverlap = 1;
    for (int code = 33; code <= 122; ++code) {
        // The third argument, 7 + code mod 7, ranges from 7 to 13, giving each glyph its own
        // width.
        font->addGlyph(static_cast<unsigned char>(code), 1, 7 + code % 7, 1);
    }
    // Each glyph's rectangle is filled only after addGlyph has placed it in the image.
    dxdriver::LockedArea* area = image->lockAll();
    for (int code = 33; code <= 122; ++code) {
        const engine::Rect<int>& r = font->glyphRects[static_cast<size_t>(code)];
        const double cx = (r.left + r.right) / 2.0;
        const double cy = (r.top + r.bottom) / 2.0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                // Distance from the centre, scaled so that d reaches 1 at about 0.91 of the
                // half-width; at the rectangle's edge d is 1.1, so the border pixels stay
                // transparent.
                const double d = std::hypot((x - cx) / (r.right - r.left) * 2.2, (y - cy) / (r.bottom - r.top) * 2.2);
                // Opaque for d < 0.6, then a linear ramp to zero at 1.0: d = 0.8 gives 127.
                const int a = d >= 1.0 ? 0 : d < 0.6 ? 255 : static_cast<int>((1.0 - d) / 0.4 * 255);
                // The colour is alpha times (150 + code mod 100) / 255, and code mod 100 is at
                // most 99, so it never exceeds alpha and the pixel stays premultiplied: a = 255
                // with code 65 gives 215.
                const uint32_t level = static_cast<uint32_t>(a * (150 + code % 100) / 255);
                area->row(y)[x] = static_cast<uint32_t>(a) << 24 | level << 16 | level << 8 | level;
            }
        }
    }
    image->unlock();
    return font;
}

const std::array<std::string, kLines>& lines() {
    static const std::array<std::string, kLines> made = [] {
        std::array<std::string, kLines> text;
        for (int l = 0; l < kLines; ++l) {
            for (int i = 0; i < kLineLength; ++i) {
                // 33 + n mod 90 stays within 33 to 122, exactly the range that was given glyphs.
                text[static_cast<size_t>(l)] += static_cast<char>(33 + (l * 37 + i * 13) % 90);
            }
        }
        return text;
    }();
    return made;
}

engine::Ref<dxdriver::EngineSurface> makeFrame() {
    engine::Ref<dxdriver::EngineSurface> frame(new dxdriver::EngineSurface());
    frame->resize(kFrameWidth, kFrameHeight);
    frame->fill(engine::Color(0.2f, 0.3f, 0.4f, 1.0f));
    return frame;
}

uint32_t div255(uint32_t x) {
    x += 128;
    // Rounded division by 255 without a divide: 255 × 255 = 65,025, plus 128 is 65,153, and
    // (65,153 + 254) >> 8 is 255.
    return (x + (x >> 8)) >> 8;
}

// The plain layout and compositing of every line into target.
void drawPlain(const engine::Font& font, const dxdriver::LockedArea& glyphs, const dxdriver::LockedArea& target) {
    for (int l = 0; l < kLines; ++l) {
        int penX = 40;
        // Lines start 50 pixels apart at x = 40; nothing is clipped, so every glyph must land
        // inside the 800 × 600 frame.
        const int penY = 30 + 50 * l;
        for (const char ch : lines()[static_cast<size_t>(l)]) {
            const auto code = static_cast<unsigned char>(ch);
            const engine::Rect<int>& r = font.glyphRects[code];
            // The glyph's left edge is the pen plus its a offset, less the left overlap.
            const int gx = penX + font.a[code] - font.leftOverlap;
            for (int y = r.top; y < r.bottom; ++y) {
                const uint32_t* from = glyphs.row(y) + r.left;
                uint32_t* to = target.row(penY + y - r.top) + gx;
                for (int x = 0; x < r.right - r.left; ++x) {
                    const uint32_t s = from[x];
                    const uint32_t a = s >> 24;
                    // Opaque pixels are copied and fully transparent ones skipped, so only partial
                    // alpha is blended.
                    if (a == 255) {
                        to[x] = s;
                    } else if (a != 0) {
                        uint32_t out = 0;
                        for (int c = 0; c < 32; c += 8) {
                            // Premultiplied source-over on each of the four bytes, alpha included:
                            // a destination byte of 102 under a = 128 with a source byte of 64
                            // gives div255(102 × 127) + 64 = 51 + 64 = 115.
                            const uint32_t v = div255((to[x] >> c & 0xff) * (255 - a)) + (s >> c & 0xff);
                            out |= (v > 255 ? 255 : v) << c;
                        }
                        to[x] = out;
                    }
                }
            }
            // The next pen position follows the glyph by its b and c advances, less the right
            // overlap.
            penX = gx + font.b[code] + font.c[code] - font.rightOverlap;
        }
    }
}

void TextDraw_PlainLoop(benchmark::State& state) {
    const engine::Ref<engine::Font> font = makeFont();
    const engine::Ref<dxdriver::EngineSurface> frame = makeFrame();
    auto* image = dynamic_cast<dxdriver::EngineSurface*>(font->image.get());
    const dxdriver::LockedArea glyphs = *image->lockAll();
    image->unlock();
    const dxdriver::LockedArea target = *frame->lockAll();
    frame->unlock();
    for (auto _ : state) {
        drawPlain(*font, glyphs, target);
        benchmark::DoNotOptimize(target.bits);
    }
    // Items are glyphs, 300 per pass.
    state.SetItemsProcessed(state.iterations() * kLines * kLineLength);
}

void drawLines(engine::DrawContext& context) {
    for (int l = 0; l < kLines; ++l) {
        // These are the same pen positions drawPlain uses: x = 40 and y = 30 + 50 per line.
        context.drawText(lines()[static_cast<size_t>(l)].c_str(), 40.0f, 30.0f + 50.0f * static_cast<float>(l));
    }
}

void TextDraw_Ours(benchmark::State& state) {
    const engine::Ref<engine::Font> font = makeFont();
    const engine::Ref<dxdriver::EngineSurface> frame = makeFrame();
    engine::Ref<dxdriver::DXDrawContext> context(new dxdriver::DXDrawContext(frame.get()));
    context->getState().font = font;
    {
        // Both sides must draw the same picture, or the pair compares different work.
        const engine::Ref<dxdriver::EngineSurface> plain = makeFrame();
        auto* image = dynamic_cast<dxdriver::EngineSurface*>(font->image.get());
        drawPlain(*font, *image->lockAll(), *plain->lockAll());
        image->unlock();
        plain->unlock();
        // This draws once into frame, so the timed loop later draws over this first picture.
        drawLines(*context);
        int64_t differing = 0;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                // Both surfaces are locked and unlocked for every pixel; this runs before the
                // timed loop, so its cost is not measured.
                differing += frame->lockAll()->row(y)[x] != plain->lockAll()->row(y)[x] ? 1 : 0;
                frame->unlock();
                plain->unlock();
            }
        }
        if (differing != 0) {
            state.SkipWithError(("the two sides differ in " + std::to_string(differing) + " pixels").c_str());
            return;
        }
    }
    for (auto _ : state) {
        drawLines(*context);
        benchmark::DoNotOptimize(frame.get());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kLineLength);
}

} // namespace

BENCHMARK(TextDraw_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextDraw_PlainLoop)->Unit(benchmark::kMicrosecond);
