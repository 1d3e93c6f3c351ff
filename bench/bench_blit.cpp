// The software blitter beside pixman: the same operations on the same premultiplied a8r8g8b8
// pixels (pixman's images wrap our surfaces' memory), per operation and for whole 800 x 600 frames
// of the game's kinds, with a memcpy of the frame as the physical floor. Ours is measured through
// the draw context, pixman through pixman_image_composite32: each with its own per-draw work.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/PixelOps.h"
#include "engine/Ref.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pixman.h>
#include <vector>

namespace {

using dxdriver::DXDrawContext;
using dxdriver::EngineSurface;

// The size of every whole frame here, and of the copy in FrameMemcpy: 800 × 600 pixels of 4 bytes,
// which is 1,920,000 bytes.
constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// ---- pictures ----

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Premultiplies each channel by alpha with div255. For example, r = 255 with a = 128 gives
    // 128, and a = 0 gives 0 in every channel.
    return a << 24 | dxdriver::div255(r * a) << 16 | dxdriver::div255(g * a) << 8 | dxdriver::div255(b * a);
}

// A surface of the given size, whose pixels are written afterwards by its callers.
engine::Ref<EngineSurface> blank(int width, int height) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    return s;
}

// A sprite as the game draws them: a disc with a soft rim on a clear margin, colour gradients,
// some see-through stripes. Opaque pictures fill the whole area.
engine::Ref<EngineSurface> sprite(int width, int height, int kind, uint32_t seed = 1) {
    engine::Ref<EngineSurface> s = blank(width, height);
    const dxdriver::LockedArea area = *s->lockAll();
    const float cx = static_cast<float>(width) / 2;
    const float cy = static_cast<float>(height) / 2;
    // The disc fills 92% of the smaller half-side, which leaves a clear margin around it.
    const float radius = std::min(cx, cy) * 0.92f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // Alpha is full inside radius − 2, ramps over the last two pixels as (radius − d) ×
            // 127, and is zero beyond. At d = radius − 1 the alpha is 127.
            uint32_t a = d < radius - 2 ? 255 : d < radius ? static_cast<uint32_t>((radius - d) * 127) : 0;
            // Diagonal bands 9 pixels wide. Every fifth band drops to 140/255 of its alpha, and
            // the seed shifts where the bands fall.
            if (((x + y + static_cast<int>(seed)) / 9) % 5 == 0) {
                a = a * 140 / 255;
            }
            // For opaque pictures the alpha is forced to 255, so the gradient fills the whole area
            // with no margin.
            if (kind == engine::kPixelOpaque) {
                a = 255;
            }
            // Red grows with x and green with y, while blue is fixed by the seed. Seed 1 gives (70
            // + 90) & 255 = 160; seed 7 gives 580 & 255 = 68.
            const uint32_t r = static_cast<uint32_t>(x * 255 / width);
            const uint32_t g = static_cast<uint32_t>(y * 255 / height);
            area.row(y)[x] = premultiplied(r, g, (seed * 70 + 90) & 255, a);
        }
    }
    // The pixel kind is set only after the surface is unlocked.
    s->unlock();
    s->setPixelKind(kind, 0);
    return s;
}

// A font page: 16 x 8 glyph cells of 12 x 16 pixels, each a blocky letter shape with soft edges.
engine::Ref<EngineSurface> fontPage() {
    // A 16 × 8 grid of 12 × 16 cells makes a page of 192 × 128 pixels.
    engine::Ref<EngineSurface> s = blank(16 * 12, 8 * 16);
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const int gx = x % 12;
            const int gy = y % 16;
            // The code of the cell holding (x, y) is its row × 16 plus its column.
            const int code = (y / 16) * 16 + x / 12;
            // The stroke lies in an 8 × 11 box. It is made of the left and right columns two
            // pixels wide, the top bar, and a middle bar drawn only for odd codes, so even and odd
            // glyphs differ.
            const bool stroke = gx >= 2 && gx < 10 && gy >= 3 && gy < 14 &&
                                (gx < 4 || gx >= 8 || gy < 5 || (gy >= 8 && gy < 10 && (code & 1)));
            // A one-pixel ring around the box, checkered at alpha 90, gives the soft edge.
            const bool rim = !stroke && gx >= 1 && gx < 11 && gy >= 2 && gy < 15;
            area.row(y)[x] = stroke ? 0xffffffffu : rim && ((gx + gy) & 1) ? premultiplied(255, 255, 255, 90) : 0;
        }
    }
    s->unlock();
    s->setPixelKind(engine::kPixelAlphaBlend, 0);
    return s;
}

// The rectangle of a code on the font page. Rows wrap modulo 8, so code 33 lands at column 1, row
// 2: the rectangle (12, 32, 24, 48).
engine::Rect<int> glyph(int code) {
    const int cx = code % 16;
    const int cy = (code / 16) % 8;
    return {cx * 12, cy * 16, cx * 12 + 12, cy * 16 + 16};
}

// ---- pixman around our surfaces ----

class PixmanImage {
public:
    // The surface is locked only to learn its bits, size and pitch. The pitch is counted in
    // pixels, so it is multiplied by 4 for pixman's row stride in bytes.
    explicit PixmanImage(EngineSurface& s) {
        const dxdriver::LockedArea area = *s.lockAll();
        m_image = pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width, area.height, area.bits, area.pitch * 4);
        s.unlock();
    }
    ~PixmanImage() { pixman_image_unref(m_image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    pixman_image_t* get() const { return m_image; }

private:
    pixman_image_t* m_image;
};

class SolidMask {
public:
    // A solid fill whose alpha is the opacity on pixman's 16-bit scale, so 0.5 gives 32767. Used
    // as the mask of an OVER, it scales the source by that opacity.
    explicit SolidMask(float opacity) {
        const auto a = static_cast<uint16_t>(opacity * 65535.0f);
        const pixman_color_t colour = {0, 0, 0, a};
        m_image = pixman_image_create_solid_fill(&colour);
    }
    ~SolidMask() { pixman_image_unref(m_image); }
    SolidMask(const SolidMask&) = delete;
    SolidMask& operator=(const SolidMask&) = delete;
    pixman_image_t* get() const { return m_image; }

private:
    pixman_image_t* m_image;
};

// Clears any transform and sets the nearest filter first. Static images are shared between frames
// that also draw them shifted or turned, and a transform left from an earlier draw would otherwise
// still apply.
void pixmanPlain(pixman_op_t op, const PixmanImage& src, pixman_image_t* mask, const PixmanImage& dst, int x, int y,
                 int width, int height) {
    pixman_image_set_transform(src.get(), nullptr);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(op, src.get(), mask, dst.get(), 0, 0, 0, 0, x, y, width, height);
}

// Draws src turned by angle about its centre, scaled, with its centre at (cx, cy), sampling with
// filter; pixman's transform maps destination points back to the source. pixman composites the
// tight bounding box of the turned picture, the same pixels our rotated span visits.
void pixmanTransformed(pixman_op_t op, const PixmanImage& src, int srcWidth, int srcHeight, const PixmanImage& dst,
                       float cx, float cy, float scale, float angle, pixman_filter_t filter) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The bounding box of the turned picture is w|cos| + h|sin| wide and w|sin| + h|cos| high. For
    // 256 × 256 at 0.3 radians, half of each is (244.5 + 75.7) / 2 ≈ 160 pixels.
    const double halfW = (srcWidth * std::fabs(c) + srcHeight * std::fabs(s)) * scale / 2;
    const double halfH = (srcWidth * std::fabs(s) + srcHeight * std::fabs(c)) * scale / 2;
    const int left = static_cast<int>(std::floor(cx - halfW));
    const int top = static_cast<int>(std::floor(cy - halfH));
    const int width = static_cast<int>(std::ceil(cx + halfW)) - left;
    const int height = static_cast<int>(std::ceil(cy + halfH)) - top;
    // source = R(-angle) * (dest + (left, top) - (cx, cy)) / scale + centre of the source
    pixman_transform_t t;
    // The offset of the box's top-left corner from the centre. It is folded into the matrix's
    // third column with the source's centre, so that composite position (0, 0) maps to the box's
    // corner.
    const double ox = left - cx;
    const double oy = top - cy;
    const double m00 = c / scale;
    const double m01 = s / scale;
    const double m10 = -s / scale;
    const double m11 = c / scale;
    // The entries are stored in pixman's 16.16 fixed point.
    t.matrix[0][0] = pixman_double_to_fixed(m00);
    t.matrix[0][1] = pixman_double_to_fixed(m01);
    t.matrix[0][2] = pixman_double_to_fixed(m00 * ox + m01 * oy + srcWidth / 2.0);
    t.matrix[1][0] = pixman_double_to_fixed(m10);
    t.matrix[1][1] = pixman_double_to_fixed(m11);
    t.matrix[1][2] = pixman_double_to_fixed(m10 * ox + m11 * oy + srcHeight / 2.0);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    // The bottom row (0, 0, 1) keeps the transform affine.
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(src.get(), &t);
    pixman_image_set_filter(src.get(), filter, nullptr, 0);
    pixman_image_composite32(op, src.get(), nullptr, dst.get(), 0, 0, 0, 0, left, top, width, height);
}

// A sub-pixel move: bilinear with a fractional translation.
void pixmanShifted(pixman_op_t op, const PixmanImage& src, int width, int height, const PixmanImage& dst, float x,
                   float y) {
    // The position is split into a whole-pixel destination and a fractional remainder. At x =
    // 100.37, the draw goes to 100 with a source translation of −0.37. The composite is one pixel
    // wider and taller, so the partly covered last column and row are drawn.
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    pixman_transform_t t;
    pixman_transform_init_translate(&t, pixman_double_to_fixed(ix - x), pixman_double_to_fixed(iy - y));
    pixman_image_set_transform(src.get(), &t);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(op, src.get(), nullptr, dst.get(), 0, 0, 0, 0, ix, iy, width + 1, height + 1);
}

// ---- our side ----

struct Ours {
    // The same opaque picture with seed 7 as the pixman frame, so both sides start from the same
    // pixels.
    engine::Ref<EngineSurface> frame = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 7);
    engine::Ref<DXDrawContext> context{new DXDrawContext(frame.get())};

    engine::DrawState& state() { return context->getState(); }
    void reset() {
        engine::DrawState& s = state();
        s.translation = {0, 0};
        s.scale = {1, 1};
        s.rotation = 0;
        s.opacity = 1;
        s.setSmoothing(false);
        s.setColorModeBits(engine::kColorModeNone);
    }
    // Draws at a float position under whatever translation, scale, rotation, opacity and smoothing
    // the state holds.
    void draw(EngineSurface& image, float x, float y) { context->drawImage(&image, x, y); }
    // Turned about the image's centre, as the scene turns its cells.
    void drawTurned(EngineSurface& image, float cx, float cy, float scale, float angle) {
        // The origin is moved to the image's centre only for this draw. The origin, scale and
        // rotation are then restored, so later plain draws of the same image are neither turned
        // nor scaled.
        image.setOrigin(static_cast<float>(image.getWidth()) / 2, static_cast<float>(image.getHeight()) / 2);
        state().scale = {scale, scale};
        state().rotation = angle;
        context->drawImage(&image, cx, cy);
        state().scale = {1, 1};
        state().rotation = 0;
        image.setOrigin(0, 0);
    }
};

struct Pixman {
    engine::Ref<EngineSurface> frame = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 7);
    PixmanImage dst{*frame};
};

// ---- single operations ----

enum class Case { Copy, Over, Add, OverOpacity, OverShifted };

void opOurs(benchmark::State& st, Case c, int side) {
    Ours ours;
    // The source's pixel kind follows the case: Copy uses opaque, Add uses additive, and every
    // other case uses blended.
    engine::Ref<EngineSurface> image = sprite(side, side,
                                              c == Case::Copy  ? engine::kPixelOpaque
                                              : c == Case::Add ? engine::kPixelAlphaAdd
                                                               : engine::kPixelAlphaBlend);
    if (c == Case::OverOpacity) {
        ours.state().opacity = 0.5f;
    }
    const bool shifted = c == Case::OverShifted;
    // Smoothing is on only for the shifted case, whose fractional offsets of .37 and .61 make it
    // sample between pixels.
    ours.state().setSmoothing(shifted);
    const float x = shifted ? 100.37f : 100.0f;
    const float y = shifted ? 100.61f : 100.0f;
    for (auto _ : st) {
        ours.draw(*image, x, y);
        // ClobberMemory stops the compiler from dropping writes to the frame that nothing reads.
        benchmark::ClobberMemory();
    }
    // Items are the source's pixels per draw: side × side.
    st.SetItemsProcessed(st.iterations() * side * side);
}

void opPixman(benchmark::State& st, Case c, int side) {
    Pixman px;
    engine::Ref<EngineSurface> image =
        sprite(side, side, c == Case::Copy ? engine::kPixelOpaque : engine::kPixelAlphaBlend);
    PixmanImage src(*image);
    SolidMask half(0.5f);
    for (auto _ : st) {
        switch (c) {
        case Case::Copy:
            pixmanPlain(PIXMAN_OP_SRC, src, nullptr, px.dst, 100, 100, side, side);
            break;
        case Case::Over:
            pixmanPlain(PIXMAN_OP_OVER, src, nullptr, px.dst, 100, 100, side, side);
            break;
        case Case::Add:
            pixmanPlain(PIXMAN_OP_ADD, src, nullptr, px.dst, 100, 100, side, side);
            break;
        case Case::OverOpacity:
            pixmanPlain(PIXMAN_OP_OVER, src, half.get(), px.dst, 100, 100, side, side);
            break;
        case Case::OverShifted:
            pixmanShifted(PIXMAN_OP_OVER, src, side, side, px.dst, 100.37f, 100.61f);
            break;
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * side * side);
}

// Defines an Ours function and a pixman function for the same case and size, and registers both,
// so each pair appears side by side in the report.
#define BLIT_OP_CASE(Name, c, side)                                                                                    \
    void Name##_Ours(benchmark::State& st) {                                                                           \
        opOurs(st, c, side);                                                                                           \
    }                                                                                                                  \
    void Name##_Pixman(benchmark::State& st) {                                                                         \
        opPixman(st, c, side);                                                                                         \
    }                                                                                                                  \
    BENCHMARK(Name##_Ours);                                                                                            \
    BENCHMARK(Name##_Pixman);

// Every case is measured at a 256 side, where the blit's inner loop dominates, and at a 32 side,
// where per-draw work dominates.
BLIT_OP_CASE(BlitCopy256, Case::Copy, 256)
BLIT_OP_CASE(BlitCopy32, Case::Copy, 32)
BLIT_OP_CASE(BlitOver256, Case::Over, 256)
BLIT_OP_CASE(BlitOver32, Case::Over, 32)
BLIT_OP_CASE(BlitAdd256, Case::Add, 256)
BLIT_OP_CASE(BlitAdd32, Case::Add, 32)
BLIT_OP_CASE(BlitOverOpacity256, Case::OverOpacity, 256)
BLIT_OP_CASE(BlitOverOpacity32, Case::OverOpacity, 32)
BLIT_OP_CASE(BlitOverShifted256, Case::OverShifted, 256)
BLIT_OP_CASE(BlitOverShifted32, Case::OverShifted, 32)

// ---- scaling and rotation of a 256 x 256 sprite, source-over ----

void BlitScaleNearest_Ours(benchmark::State& st) {
    Ours ours;
    engine::Ref<EngineSurface> image = sprite(256, 256, engine::kPixelAlphaBlend);
    // At a scale of 1.5, the 256-pixel sprite covers 384 × 384 pixels, which is what the item
    // count uses.
    ours.state().scale = {1.5f, 1.5f};
    for (auto _ : st) {
        ours.draw(*image, 100.0f, 50.0f);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 384 * 384);
}

void BlitScaleBilinear_Ours(benchmark::State& st) {
    Ours ours;
    engine::Ref<EngineSurface> image = sprite(256, 256, engine::kPixelAlphaBlend);
    ours.state().scale = {1.5f, 1.5f};
    ours.state().setSmoothing(true);
    for (auto _ : st) {
        ours.draw(*image, 100.0f, 50.0f);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 384 * 384);
}

void pixmanScaled(benchmark::State& st, pixman_filter_t filter) {
    Pixman px;
    engine::Ref<EngineSurface> image = sprite(256, 256, engine::kPixelAlphaBlend);
    PixmanImage src(*image);
    pixman_transform_t t;
    // pixman's transform maps destination points back to the source, so it scales by the inverse,
    // 1/1.5.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / 1.5), pixman_double_to_fixed(1 / 1.5));
    pixman_image_set_transform(src.get(), &t);
    pixman_image_set_filter(src.get(), filter, nullptr, 0);
    for (auto _ : st) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, px.dst.get(), 0, 0, 0, 0, 100, 50, 384, 384);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 384 * 384);
}

void BlitScaleNearest_Pixman(benchmark::State& st) {
    pixmanScaled(st, PIXMAN_FILTER_NEAREST);
}
void BlitScaleBilinear_Pixman(benchmark::State& st) {
    pixmanScaled(st, PIXMAN_FILTER_BILINEAR);
}

void BlitRotate_Ours(benchmark::State& st) {
    Ours ours;
    engine::Ref<EngineSurface> image = sprite(256, 256, engine::kPixelAlphaBlend);
    for (auto _ : st) {
        // Turned by 0.3 radians about (400, 300). Items count the 256 × 256 source pixels,
        // although the turned box covers more.
        ours.drawTurned(*image, 400.0f, 300.0f, 1.0f, 0.3f);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 256 * 256);
}

void BlitRotate_Pixman(benchmark::State& st) {
    Pixman px;
    engine::Ref<EngineSurface> image = sprite(256, 256, engine::kPixelAlphaBlend);
    PixmanImage src(*image);
    for (auto _ : st) {
        pixmanTransformed(PIXMAN_OP_OVER, src, 256, 256, px.dst, 400.0f, 300.0f, 1.0f, 0.3f, PIXMAN_FILTER_BILINEAR);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 256 * 256);
}

BENCHMARK(BlitScaleNearest_Ours);
BENCHMARK(BlitScaleNearest_Pixman);
BENCHMARK(BlitScaleBilinear_Ours);
BENCHMARK(BlitScaleBilinear_Pixman);
BENCHMARK(BlitRotate_Ours);
BENCHMARK(BlitRotate_Pixman);

// ---- whole frames ----

// Where things go in a frame: fixed pseudo-random placements, the same for both sides.
struct Layout {
    explicit Layout(int count, uint32_t seed) {
        uint32_t s = seed;
        const auto next = [&s] {
            // A linear congruential step. Each call keeps bits 8 to 23 and divides them by 65536,
            // which gives values in [0, 1). Equal seeds give equal placements on both sides.
            s = s * 1103515245u + 12345u;
            return static_cast<float>(s >> 8 & 0xffff) / 65536.0f;
        };
        for (int i = 0; i < count; ++i) {
            x.push_back(next());
            y.push_back(next());
            a.push_back(next());
            b.push_back(next());
        }
    }
    std::vector<float> x, y, a, b; // each 0..1
};

struct FrameAssets {
    // The asset pictures are drawn by both sides with different seeds, so no two layers are alike.
    engine::Ref<EngineSurface> background = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 3);
    engine::Ref<EngineSurface> menuSprite = sprite(96, 96, engine::kPixelAlphaBlend, 4);
    engine::Ref<EngineSurface> cell = sprite(80, 80, engine::kPixelAlphaBlend, 5);
    engine::Ref<EngineSurface> particle = sprite(32, 32, engine::kPixelAlphaAdd, 6);
    engine::Ref<EngineSurface> hud = sprite(64, 48, engine::kPixelAlphaBlend, 8);
    engine::Ref<EngineSurface> font = fontPage();
    engine::Ref<EngineSurface> layerA = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 9);
    engine::Ref<EngineSurface> layerB = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 10);
    engine::Ref<EngineSurface> farLayer = sprite(kFrameWidth, kFrameHeight, engine::kPixelOpaque, 11);
    engine::Ref<EngineSurface> midLayer = sprite(kFrameWidth, kFrameHeight, engine::kPixelAlphaBlend, 12);
    engine::Ref<EngineSurface> nearLayer = sprite(kFrameWidth, kFrameHeight, engine::kPixelAlphaBlend, 13);
};

FrameAssets& assets() {
    // Built once, on first use, and shared by every frame benchmark, so making the pictures is not
    // timed.
    static FrameAssets a;
    return a;
}

// Text in lines of 50 glyphs from the left margin, 18 pixels apart.
template <typename DrawGlyph>
void text(int count, int top, DrawGlyph drawGlyph) {
    for (int i = 0; i < count; ++i) {
        drawGlyph(glyph(i * 7 + 33), 40 + (i % 50) * 13, top + (i / 50) * 18);
    }
}

void menuOurs(Ours& o) {
    FrameAssets& a = assets();
    // Static, so the placements are computed once and reused on every iteration.
    static const Layout layout(30, 1);
    o.draw(*a.background, 0, 0);
    for (int i = 0; i < 30; ++i) {
        // Flooring puts each sprite on the same whole pixel that the pixman side reaches by
        // truncating its non-negative positions.
        o.draw(*a.menuSprite, std::floor(layout.x[i] * 700), std::floor(layout.y[i] * 500));
    }
    text(500, 200, [&](const engine::Rect<int>& g, int x, int y) {
        o.context->drawImage(a.font.get(), &g, static_cast<float>(x), static_cast<float>(y));
    });
}

void menuPixman(Pixman& p) {
    FrameAssets& a = assets();
    static const Layout layout(30, 1);
    // Static wrappers are made once over the assets' memory, so each iteration pays only for
    // compositing.
    static PixmanImage background(*a.background);
    static PixmanImage menuSprite(*a.menuSprite);
    static PixmanImage font(*a.font);
    pixmanPlain(PIXMAN_OP_SRC, background, nullptr, p.dst, 0, 0, kFrameWidth, kFrameHeight);
    for (int i = 0; i < 30; ++i) {
        pixmanPlain(PIXMAN_OP_OVER, menuSprite, nullptr, p.dst, static_cast<int>(layout.x[i] * 700),
                    static_cast<int>(layout.y[i] * 500), 96, 96);
    }
    // The font is composited directly rather than through pixmanPlain, so its transform is cleared
    // here once before the glyphs are drawn.
    pixman_image_set_transform(font.get(), nullptr);
    text(500, 200, [&](const engine::Rect<int>& g, int x, int y) {
        pixman_image_composite32(PIXMAN_OP_OVER, font.get(), nullptr, p.dst.get(), g.left, g.top, 0, 0, x, y, 12, 16);
    });
}

void playOurs(Ours& o) {
    FrameAssets& a = assets();
    static const Layout cells(60, 2);
    static const Layout turning(10, 3);
    static const Layout particles(200, 4);
    static const Layout huds(40, 5);
    o.draw(*a.background, 0, 0);
    // Smoothing is on for the cells, the turned cells and the particles, and off again for the HUD
    // and text, matching the pixman side's bilinear and plain draws.
    o.state().setSmoothing(true);
    for (int i = 0; i < 60; ++i) {
        o.draw(*a.cell, 20 + cells.x[i] * 680, 20 + cells.y[i] * 480);
    }
    for (int i = 0; i < 10; ++i) {
        o.drawTurned(*a.cell, 60 + turning.x[i] * 680, 60 + turning.y[i] * 480, 1.0f, turning.a[i] * 6.28f);
    }
    for (int i = 0; i < 200; ++i) {
        // Particles are scaled from 0.5 to 1.5 and turned by up to 6.28 radians. Their additive
        // kind matches PIXMAN_OP_ADD on the other side.
        o.drawTurned(*a.particle, particles.x[i] * 800, particles.y[i] * 600, 0.5f + particles.a[i],
                     particles.b[i] * 6.28f);
    }
    o.state().setSmoothing(false);
    for (int i = 0; i < 40; ++i) {
        o.draw(*a.hud, std::floor(huds.x[i] * 736), std::floor(huds.y[i] * 552));
    }
    text(300, 30, [&](const engine::Rect<int>& g, int x, int y) {
        o.context->drawImage(a.font.get(), &g, static_cast<float>(x), static_cast<float>(y));
    });
}

void playPixman(Pixman& p) {
    FrameAssets& a = assets();
    static const Layout cells(60, 2);
    static const Layout turning(10, 3);
    static const Layout particles(200, 4);
    static const Layout huds(40, 5);
    static PixmanImage background(*a.background);
    static PixmanImage cell(*a.cell);
    static PixmanImage particle(*a.particle);
    static PixmanImage hud(*a.hud);
    static PixmanImage font(*a.font);
    pixmanPlain(PIXMAN_OP_SRC, background, nullptr, p.dst, 0, 0, kFrameWidth, kFrameHeight);
    for (int i = 0; i < 60; ++i) {
        // The fractional cell positions are matched on the pixman side by bilinear sub-pixel
        // moves.
        pixmanShifted(PIXMAN_OP_OVER, cell, 80, 80, p.dst, 20 + cells.x[i] * 680, 20 + cells.y[i] * 480);
    }
    for (int i = 0; i < 10; ++i) {
        pixmanTransformed(PIXMAN_OP_OVER, cell, 80, 80, p.dst, 60 + turning.x[i] * 680, 60 + turning.y[i] * 480, 1.0f,
                          turning.a[i] * 6.28f, PIXMAN_FILTER_BILINEAR);
    }
    for (int i = 0; i < 200; ++i) {
        pixmanTransformed(PIXMAN_OP_ADD, particle, 32, 32, p.dst, particles.x[i] * 800, particles.y[i] * 600,
                          0.5f + particles.a[i], particles.b[i] * 6.28f, PIXMAN_FILTER_BILINEAR);
    }
    for (int i = 0; i < 40; ++i) {
        pixmanPlain(PIXMAN_OP_OVER, hud, nullptr, p.dst, static_cast<int>(huds.x[i] * 736),
                    static_cast<int>(huds.y[i] * 552), 64, 48);
    }
    pixman_image_set_transform(font.get(), nullptr);
    text(300, 30, [&](const engine::Rect<int>& g, int x, int y) {
        pixman_image_composite32(PIXMAN_OP_OVER, font.get(), nullptr, p.dst.get(), g.left, g.top, 0, 0, x, y, 12, 16);
    });
}

void transitionOurs(Ours& o) {
    FrameAssets& a = assets();
    // The two layers are drawn at opacities 0.7 and 0.3. The opacity is then restored to 1, so
    // that the next iteration starts from the same state.
    o.state().opacity = 0.7f;
    o.draw(*a.layerA, 0, 0);
    o.state().opacity = 0.3f;
    o.draw(*a.layerB, 0, 0);
    o.state().opacity = 1.0f;
}

void transitionPixman(Pixman& p) {
    FrameAssets& a = assets();
    static PixmanImage layerA(*a.layerA);
    static PixmanImage layerB(*a.layerB);
    // Masks at 0.7 and 0.3 match the opacities the other side sets on its draw state.
    static SolidMask strong(0.7f);
    static SolidMask weak(0.3f);
    pixmanPlain(PIXMAN_OP_OVER, layerA, strong.get(), p.dst, 0, 0, kFrameWidth, kFrameHeight);
    pixmanPlain(PIXMAN_OP_OVER, layerB, weak.get(), p.dst, 0, 0, kFrameWidth, kFrameHeight);
}

void glideOurs(Ours& o) {
    FrameAssets& a = assets();
    o.state().setSmoothing(true);
    // Negative fractional offsets shift the layers by under a pixel, so they still cover the
    // frame. The far layer is opaque, which the pixman side copies with SRC.
    o.draw(*a.farLayer, -0.37f, -0.21f);
    o.draw(*a.midLayer, -0.74f, -0.42f);
    o.draw(*a.nearLayer, -0.18f, -0.63f);
    o.state().setSmoothing(false);
}

void glidePixman(Pixman& p) {
    FrameAssets& a = assets();
    static PixmanImage farLayer(*a.farLayer);
    static PixmanImage midLayer(*a.midLayer);
    static PixmanImage nearLayer(*a.nearLayer);
    pixmanShifted(PIXMAN_OP_SRC, farLayer, kFrameWidth, kFrameHeight, p.dst, -0.37f, -0.21f);
    pixmanShifted(PIXMAN_OP_OVER, midLayer, kFrameWidth, kFrameHeight, p.dst, -0.74f, -0.42f);
    pixmanShifted(PIXMAN_OP_OVER, nearLayer, kFrameWidth, kFrameHeight, p.dst, -0.18f, -0.63f);
}

// One Ours is built per benchmark, outside the timed loop, and every iteration draws a whole frame
// over the previous one on the same surface.
template <void (*Frame)(Ours&)>
void frameOurs(benchmark::State& st) {
    Ours ours;
    for (auto _ : st) {
        Frame(ours);
        benchmark::ClobberMemory();
    }
}

template <void (*Frame)(Pixman&)>
void framePixman(benchmark::State& st) {
    Pixman px;
    for (auto _ : st) {
        Frame(px);
        benchmark::ClobberMemory();
    }
}

void FrameMenu_Ours(benchmark::State& st) {
    frameOurs<menuOurs>(st);
}
void FrameMenu_Pixman(benchmark::State& st) {
    framePixman<menuPixman>(st);
}
void FramePlay_Ours(benchmark::State& st) {
    frameOurs<playOurs>(st);
}
void FramePlay_Pixman(benchmark::State& st) {
    framePixman<playPixman>(st);
}
void FrameTransition_Ours(benchmark::State& st) {
    frameOurs<transitionOurs>(st);
}
void FrameTransition_Pixman(benchmark::State& st) {
    framePixman<transitionPixman>(st);
}
void FrameGlide_Ours(benchmark::State& st) {
    frameOurs<glideOurs>(st);
}
void FrameGlide_Pixman(benchmark::State& st) {
    framePixman<glidePixman>(st);
}

// The physical floor: moving one frame's bytes once.
void FrameMemcpy(benchmark::State& st) {
    // Copies 800 × 600 × 4 = 1,920,000 bytes per iteration.
    std::vector<uint32_t> from(kFrameWidth * kFrameHeight, 0x80808080u);
    std::vector<uint32_t> to(kFrameWidth * kFrameHeight);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
}

// Whole frames are reported in milliseconds.
BENCHMARK(FrameMenu_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameMenu_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(FramePlay_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FramePlay_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameTransition_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameTransition_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameGlide_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameGlide_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
