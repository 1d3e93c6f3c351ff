// The software draw context: how an image draw chooses its operation and record, where the image
// lands and which span draws it, and the pixel rules of rectangles, lines, circles and clears.
#include "dxdriver/DXDrawContext.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/SpanSet.h"
#include "engine/Ref.h"
#include "engine/WaveFx.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using dxdriver::DXDrawContext;
using dxdriver::EngineSurface;
namespace blitop = dxdriver::blitop;

constexpr uint32_t kBackground = 0xff202020u;

uint32_t bgraPixel(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t distinctPixel(int x, int y) {
    return 0xff000000u | 0x400000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

engine::Ref<EngineSurface> surface(int width, int height, uint32_t fill, int kind = engine::kPixelOpaque) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            area.row(y)[x] = fill ? fill : distinctPixel(x, y);
        }
    }
    s->unlock();
    s->setPixelKind(kind, 0);
    return s;
}

std::vector<uint32_t> pixelsIn(EngineSurface& s) {
    const dxdriver::LockedArea area = *s.lockAll();
    std::vector<uint32_t> all;
    for (int y = 0; y < area.height; ++y) {
        all.insert(all.end(), area.row(y), area.row(y) + area.width);
    }
    return all;
}

class DXDrawContextTest : public testing::Test {
protected:
    DXDrawContextTest() : target(surface(40, 30, kBackground)), context(new DXDrawContext(target.get())) {}
    ~DXDrawContextTest() override {
        // The image-box switch is process-wide: leave it off.
        context->setImageBoxFlag(false);
        context->drawImage(nullptr, 0.0f, 0.0f);
    }

    uint32_t at(int x, int y) { return target->lockAll()->row(y)[x]; }
    void setAt(int x, int y, uint32_t p) { target->lockAll()->row(y)[x] = p; }
    engine::DrawState& state() { return context->getState(); }
    int changedPixels() {
        int changed = 0;
        for (uint32_t p : pixelsIn(*target)) {
            changed += p != kBackground;
        }
        return changed;
    }
    // The target as it would be after running the reference span loop of Op on the given areas.
    template <typename Op, typename Run>
    std::vector<uint32_t> expectedWith(const engine::Rect<int>& destRect, EngineSurface& image,
                                       const engine::Rect<int>& sourceRect, Run run) {
        engine::Ref<EngineSurface> copy(static_cast<EngineSurface*>(target->copy()));
        const dxdriver::LockedArea d = *copy->lock(&destRect);
        const dxdriver::LockedArea s = *image.lock(&sourceRect);
        run(dxdriver::spanSet<Op>(dxdriver::BlitPath::Reference), d, s);
        image.unlock();
        return pixelsIn(*copy);
    }

    engine::Ref<EngineSurface> target;
    engine::Ref<DXDrawContext> context;
};

// ---- the choice of operation and its record ----

TEST_F(DXDrawContextTest, OpacityKindAndFactorChooseTheOperation) {
    const uint32_t white = 0xffffffffu;
    const uint32_t black = 0xff000000u;
    struct Case {
        int kind;
        float opacity;
        uint32_t source;
        uint32_t expected; // drawn over black
    };
    const Case cases[] = {
        {engine::kPixelOpaque, -0.2f, white, black},                            // nothing
        {engine::kPixelOpaque, 1.7f, 0x00112233u, 0x00112233u},                 // copy at full opacity
        {engine::kPixelAlphaBlend, 0.5f, white, bgraPixel(127, 127, 127, 255)}, // factor 128, rounded up
        {engine::kPixelAlphaAdd, 0.5f, white, bgraPixel(126, 126, 126, 255)},   // factor 127, truncated
        {engine::kPixelOpaque, 0.999f, white, white},                           // factor 257 stores
        {engine::kPixelOpaque, 0.999f, 0x00405060u, black},                     // blended, not copied
        {engine::kPixelOpaque, 0.5f, white, bgraPixel(127, 127, 127, 255)},
        {engine::kPixelAlphaTest, 1.0f, bgraPixel(1, 2, 3, 5), black}, // threshold 5
        {engine::kPixelAlphaTest, 1.0f, bgraPixel(1, 2, 3, 6), bgraPixel(1, 2, 3, 6)},
        {engine::kPixelAlphaIntersect, 1.0f, bgraPixel(1, 2, 3, 100), bgraPixel(0, 0, 0, 100)},
        {9, 1.0f, 0x00112233u, 0x00112233u}, // an unknown kind is copied
    };
    for (const Case& c : cases) {
        setAt(0, 0, black);
        engine::Ref<EngineSurface> image = surface(1, 1, c.source, c.kind);
        image->setPixelKind(c.kind, 5);
        state().opacity = c.opacity;
        context->drawImage(image.get());
        EXPECT_EQ(at(0, 0), c.expected) << "kind " << c.kind << " opacity " << c.opacity;
    }
}

TEST_F(DXDrawContextTest, ZeroScaleDrawsNothingAndNegativeScaleMirrors) {
    engine::Ref<EngineSurface> image = surface(4, 1, 0);
    state().scale = {0.0f, 1.0f};
    context->drawImage(image.get(), 10.0f, 0.0f);
    state().scale = {1.0f, 0.0f};
    context->drawImage(image.get(), 10.0f, 0.0f);
    EXPECT_EQ(changedPixels(), 0);
    state().scale = {-1.0f, 1.0f};
    context->drawImage(image.get(), 10.0f, 0.0f);
    // Mirrored about the origin: columns 6..9 show source columns 3..0.
    for (int x = 6; x < 10; ++x) {
        EXPECT_EQ(at(x, 0), distinctPixel(9 - x, 0));
    }
    EXPECT_EQ(changedPixels(), 4);
}

TEST_F(DXDrawContextTest, ColourModesBuildTheirRecordsFromTheStateColour) {
    const uint32_t source = bgraPixel(40, 80, 120, 200);
    const uint32_t dest = bgraPixel(10, 20, 30, 255);
    engine::Ref<EngineSurface> blended = surface(1, 1, source, engine::kPixelAlphaBlend);
    engine::Ref<EngineSurface> opaque = surface(1, 1, source, engine::kPixelOpaque);
    const auto drawn = [&](EngineSurface& image, int mode, engine::Color colour, float opacity) {
        setAt(0, 0, dest);
        state().setColorModeBits(mode);
        state().color = colour;
        state().opacity = opacity;
        context->drawImage(&image);
        return at(0, 0);
    };
    const auto expected = [&]<typename Op>(const typename Op::Record& record) {
        uint32_t d = dest;
        Op::apply(source, d, record, 0, 0);
        return d;
    };
    // Add: the addends are the colour bytes; neither its alpha nor the opacity scales them.
    dxdriver::AddColorParams add;
    add.addend[2] = 255;
    add.factor = 127;
    EXPECT_EQ(drawn(*blended, engine::kColorModeAdd, {1, 0, 0, 0.2f}, 0.5f),
              expected.operator()<blitop::AddColor>(add));
    // Blend: (1, 0.5, 0, 0.5) premultiplied is blue 0, green 63, red 127, alpha 127.
    dxdriver::ColorParams blend;
    blend.colour[1] = 63;
    blend.colour[2] = 127;
    blend.colour[3] = 127;
    EXPECT_EQ(drawn(*blended, engine::kColorModeBlend, {1, 0.5f, 0, 0.5f}, 1.0f),
              expected.operator()<blitop::BlendColor>(blend));
    // Multiply ignores the opacity on opaque images and applies the truncated factor otherwise.
    dxdriver::ColorParams multiply;
    multiply.colour[0] = 255;
    multiply.colour[1] = 127;
    multiply.factor = 127;
    EXPECT_EQ(drawn(*opaque, engine::kColorModeMultiply, {0, 0.5f, 1, 0.3f}, 0.5f),
              expected.operator()<blitop::MultiplyOpaque>(multiply));
    EXPECT_EQ(drawn(*blended, engine::kColorModeMultiply, {0, 0.5f, 1, 0.3f}, 0.5f),
              expected.operator()<blitop::Multiply>(multiply));
    // Mask mode without a mask surface is multiply.
    EXPECT_EQ(drawn(*blended, engine::kColorModeMask, {0, 0.5f, 1, 0.3f}, 0.5f),
              expected.operator()<blitop::Multiply>(multiply));
    // With the overdraw flag, nothing but the count matters.
    context->setOverdrawFlag(true);
    EXPECT_EQ(drawn(*blended, engine::kColorModeAdd, {1, 1, 1, 1}, 0.5f), 0xffffffffu);
}

TEST_F(DXDrawContextTest, MaskModeTintsOutsideTheMask) {
    // The mask's one set pixel, (1, 1), is read for the drawn pixel (1 + 24, 1 - 20 + 19).
    engine::Ref<EngineSurface> mask = surface(3, 3, 0x00ffffffu); // transparent
    mask->lockAll()->row(1)[1] = 0x01000000u;
    engine::Ref<EngineSurface> image = surface(30, 1, bgraPixel(200, 100, 50, 255));
    context->setMask(mask.get(), {0.0f, -19.0f});
    state().setColorModeBits(engine::kColorModeMask);
    state().color = {1, 0, 0, 1};
    context->drawImage(image.get(), 0.0f, 0.0f);
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(at(x, 0), x == 25 ? bgraPixel(200, 100, 50, 255) : bgraPixel(0, 0, 49, 255)) << x;
    }
    // The record let go of its reference: the test and the state hold the mask.
    EXPECT_EQ(mask->getRefCount(), 2);
}

// ---- placement ----

TEST_F(DXDrawContextTest, WholePixelDrawsLandAtTheFlooredPosition) {
    engine::Ref<EngineSurface> image = surface(10, 10, 0);
    context->drawImage(image.get(), 5.7f, 5.2f);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(at(x, y), inside ? distinctPixel(x - 5, y - 5) : kBackground) << x << "," << y;
        }
    }
}

TEST_F(DXDrawContextTest, AWaveEffectShiftsRowsRight) {
    engine::Ref<EngineSurface> image = surface(10, 10, 0);
    context->drawImage(image.get(), 5.0f, 5.0f);
    const std::vector<uint32_t> straight = pixelsIn(*target);

    engine::Ref<EngineSurface> waved = surface(40, 30, kBackground);
    engine::Ref<DXDrawContext> waveContext(new DXDrawContext(waved.get()));
    waveContext->getState().bltFx = new engine::WaveFx();
    waveContext->drawImage(image.get(), 5.0f, 5.0f);
    const std::vector<uint32_t> rippled = pixelsIn(*waved);
    // Rows move right by up to ten pixels; nothing lands left of the straight picture.
    EXPECT_NE(rippled, straight);
    for (int y = 5; y < 15; ++y) {
        EXPECT_EQ(rippled[y * 40 + 4], kBackground) << y;
    }
}

TEST_F(DXDrawContextTest, SmoothedDrawsShiftBySubPixelFractions) {
    engine::Ref<EngineSurface> image = surface(10, 10, 0);
    state().setSmoothing(true);
    // (5.5, 5.25): fx = 127, fy = 63, and the destination grows a column and a row.
    const auto expected =
        expectedWith<blitop::Copy>({5, 5, 17, 17}, *image, {0, 0, 10, 10},
                                   [](auto& spans, auto& d, auto& s) { spans.shifted(d, s, 127, 63, 0, {}); });
    context->drawImage(image.get(), 5.5f, 5.25f);
    EXPECT_EQ(pixelsIn(*target), expected);
}

TEST_F(DXDrawContextTest, ClippedSubPixelDrawsStartAtAWholeSourcePixel) {
    engine::Ref<EngineSurface> image = surface(10, 10, 0);
    state().setSmoothing(true);
    context->addClipRect(engine::RectList::kIntersect, {12, 0, 40, 30});
    // At x 10.3 with the clip from 12, source column 2 starts at 12.3: fx = 76.
    const auto expected =
        expectedWith<blitop::Copy>({12, 0, 22, 11}, *image, {2, 0, 10, 10},
                                   [](auto& spans, auto& d, auto& s) { spans.shifted(d, s, 76, 0, 0, {}); });
    context->drawImage(image.get(), 10.3f, 0.0f);
    EXPECT_EQ(pixelsIn(*target), expected);
}

TEST_F(DXDrawContextTest, ScaledDrawsRoundTheirBoxBySmoothing) {
    // 3 x 1.1 = 3.3: rounded to nearest (3) with the nearest span, up (4) with the smooth one.
    engine::Ref<EngineSurface> image = surface(3, 3, 0xff808080u);
    state().scale = {1.1f, 1.1f};
    context->drawImage(image.get(), 0.0f, 0.0f);
    EXPECT_EQ(changedPixels(), 9);
    state().setSmoothing(true);
    context->drawImage(image.get(), 0.0f, 0.0f);
    EXPECT_EQ(changedPixels(), 16);
}

TEST_F(DXDrawContextTest, TinyRotationsStayAxisAligned) {
    engine::Ref<EngineSurface> image = surface(4, 4, 0xff808080u);
    state().rotation = 1e-7f;
    context->drawImage(image.get(), 10.0f, 10.0f);
    EXPECT_EQ(changedPixels(), 16);
    // From 2^-22 on the rotated span draws, which keeps a margin inside the picture's edges.
    engine::Ref<EngineSurface> fresh = surface(40, 30, kBackground);
    target = fresh;
    context = new DXDrawContext(target.get());
    state().rotation = 1e-6f;
    context->drawImage(image.get(), 10.0f, 10.0f);
    EXPECT_GT(changedPixels(), 0);
    EXPECT_LT(changedPixels(), 16);
}

TEST_F(DXDrawContextTest, SourceRectanglesAreCutToTheImage) {
    engine::Ref<EngineSurface> image = surface(4, 4, 0);
    // The rectangle's corner (-2, -2) lands at (10, 10), so image pixel (0, 0) lands at (12, 12).
    const engine::Rect<int> outside(-2, -2, 3, 3);
    context->drawImage(image.get(), &outside, 10.0f, 10.0f);
    EXPECT_EQ(changedPixels(), 9);
    for (int y = 12; y < 15; ++y) {
        for (int x = 12; x < 15; ++x) {
            EXPECT_EQ(at(x, y), distinctPixel(x - 12, y - 12));
        }
    }
    // Scaled, the part inside the image keeps its proportions.
    const engine::Rect<int> beyond(0, 0, 8, 8);
    state().scale = {2.0f, 2.0f};
    context->drawImage(image.get(), &beyond, 20.0f, 0.0f);
    for (int y = 0; y < 8; ++y) {
        for (int x = 20; x < 28; ++x) {
            EXPECT_EQ(at(x, y), distinctPixel((x - 20) / 2, y / 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(changedPixels(), 9 + 64);
}

TEST_F(DXDrawContextTest, ClipRegionsDrawOnePassPerRectangle) {
    engine::Ref<EngineSurface> image = surface(20, 1, 0xff808080u);
    context->addClipRect(engine::RectList::kUnion, {0, 0, 5, 30});
    context->addClipRect(engine::RectList::kUnion, {10, 0, 15, 30});
    context->drawImage(image.get());
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(at(x, 0), (x < 5 || (x >= 10 && x < 15)) ? 0xff808080u : kBackground) << x;
    }
    // A region that resolves to nothing draws nothing.
    engine::Ref<DXDrawContext> other(new DXDrawContext(target.get()));
    other->addClipRect(engine::RectList::kIntersect, {0, 0, 40, 30});
    other->addClipRect(engine::RectList::kSubtract, {0, 0, 40, 30});
    setAt(0, 0, kBackground);
    other->drawImage(image.get());
    EXPECT_EQ(at(0, 0), kBackground);
}

TEST_F(DXDrawContextTest, ImageBoxSwitchFollowsTheLastWholeImageDraw) {
    engine::Ref<EngineSurface> image = surface(3, 2, 0);
    context->setImageBoxFlag(true);
    context->drawImage(image.get(), 0.0f, 0.0f);
    EXPECT_EQ(at(2, 1), 0xff0000ffu); // the copy's box colour, blue
    // A source-rectangle draw does not read the context's flag, only the switch.
    context->setImageBoxFlag(false);
    const engine::Rect<int> part(0, 0, 2, 2);
    context->drawImage(image.get(), &part, 10.0f, 0.0f);
    EXPECT_EQ(at(10, 0), 0xff0000ffu);
    // A rotated draw ignores the switch: a half turn about (20, 10) covers 12..19 x 2..9.
    engine::Ref<EngineSurface> larger = surface(8, 8, 0);
    const engine::Rect<int> whole(0, 0, 8, 8);
    state().rotation = std::numbers::pi_v<float>;
    context->drawImage(larger.get(), &whole, 20.0f, 10.0f);
    EXPECT_NE(at(16, 6), 0xff0000ffu);
    EXPECT_NE(at(16, 6), kBackground);
    // The next whole-image draw turns it off again.
    state().rotation = 0.0f;
    context->drawImage(image.get(), 30.0f, 0.0f);
    EXPECT_EQ(at(30, 0), distinctPixel(0, 0));
}

// ---- batches ----

// A batch draws what one whole-image draw per image under the same state draws, whether its
// images take the quick way (whole pixels, unit scale, no turn) or the general one, and leaves
// the state as it was.
TEST_F(DXDrawContextTest, BatchesDrawWhatOneDrawPerImageDraws) {
    engine::Ref<EngineSurface> blend = surface(4, 3, bgraPixel(0x20, 0x40, 0x60, 0xc0), engine::kPixelAlphaBlend);
    engine::Ref<EngineSurface> additive = surface(3, 3, bgraPixel(0x30, 0x20, 0x10, 0x80), engine::kPixelAlphaAdd);
    engine::Ref<EngineSurface> opaque = surface(5, 2, 0);
    engine::Ref<EngineSurface> tested = surface(2, 2, bgraPixel(1, 2, 3, 9), engine::kPixelAlphaTest);
    tested->setPixelKind(engine::kPixelAlphaTest, 5);
    engine::Ref<EngineSurface> anchored = surface(4, 4, 0, engine::kPixelAlphaBlend);
    anchored->setOrigin(2.0f, 1.0f);
    engine::Ref<EngineSurface> empty(new EngineSurface());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto drawOf = [](EngineSurface* image, float x, float y, float opacity, float sx = 1.0f, float sy = 1.0f,
                           float rotation = 0.0f) {
        return engine::ImageDraw{image, {x, y}, {sx, sy}, rotation, opacity};
    };
    const engine::ImageDraw draws[] = {
        drawOf(blend.get(), 3.0f, 4.0f, 0.5f),
        drawOf(blend.get(), 10.7f, 5.2f, 1.0f),
        drawOf(blend.get(), -0.0f, -0.0f, 0.25f),
        drawOf(blend.get(), 38.0f, 28.0f, 0.9f), // partly off the target
        drawOf(blend.get(), -2.5f, 7.0f, 0.6f),  // partly off the left edge
        drawOf(blend.get(), 1e9f, 7.0f, 0.6f),   // far beyond the whole-pixel range
        drawOf(additive.get(), 12.0f, 12.0f, 0.7f),
        drawOf(opaque.get(), 20.0f, 3.0f, 1.0f),
        drawOf(opaque.get(), 21.0f, 4.0f, 0.3f),
        drawOf(tested.get(), 30.0f, 2.0f, 1.0f),
        drawOf(anchored.get(), 30.0f, 10.0f, 0.8f),
        drawOf(blend.get(), 5.0f, 15.0f, 0.8f, 2.0f, 1.5f),        // scaled
        drawOf(blend.get(), 6.0f, 20.0f, 1.0f, -1.0f),             // mirrored
        drawOf(blend.get(), 25.0f, 20.0f, 0.8f, 1.0f, 1.0f, 0.7f), // turned
        drawOf(blend.get(), 8.0f, 8.0f, 0.0f),                     // nothing, as for each of the rest
        drawOf(blend.get(), 8.0f, 8.0f, nan),
        drawOf(blend.get(), nan, 8.0f, 1.0f),
        drawOf(blend.get(), 8.0f, 8.0f, 1.0f, 0.0f),
        drawOf(nullptr, 8.0f, 8.0f, 1.0f),
        drawOf(empty.get(), 8.0f, 8.0f, 1.0f),
    };
    const int count = static_cast<int>(std::size(draws));
    struct Setup {
        const char* name;
        void (*apply)(DXDrawContext& context);
    };
    const Setup setups[] = {
        {"plain", [](DXDrawContext&) {}},
        {"reference loops", [](DXDrawContext& c) { c.setBlitPath(dxdriver::BlitPath::Reference); }},
        {"smoothing", [](DXDrawContext& c) { c.getState().setSmoothing(true); }},
        {"clip region",
         [](DXDrawContext& c) {
             c.addClipRect(engine::RectList::kUnion, {0, 0, 12, 30});
             c.addClipRect(engine::RectList::kUnion, {20, 5, 40, 25});
         }},
        {"add colour mode",
         [](DXDrawContext& c) {
             c.getState().setColorModeBits(engine::kColorModeAdd);
             c.getState().color = {0.2f, 0.1f, 0.3f, 1.0f};
         }},
        {"wave", [](DXDrawContext& c) { c.getState().bltFx = new engine::WaveFx(); }},
        {"overdraw", [](DXDrawContext& c) { c.setOverdrawFlag(true); }},
        {"image box", [](DXDrawContext& c) { c.setImageBoxFlag(true); }},
    };
    for (const Setup& setup : setups) {
        engine::Ref<EngineSurface> batched = surface(40, 30, 0);
        engine::Ref<EngineSurface> single = surface(40, 30, 0);
        engine::Ref<DXDrawContext> batch(new DXDrawContext(batched.get()));
        engine::Ref<DXDrawContext> one(new DXDrawContext(single.get()));
        setup.apply(*batch);
        setup.apply(*one);
        batch->getState().translation = {1.0f, 2.0f};
        batch->getState().opacity = 0.5f;
        batch->drawImages(draws, count);
        for (const engine::ImageDraw& d : draws) {
            engine::DrawState& state = one->getState();
            state.translation = d.translation;
            state.scale = d.scale;
            state.rotation = d.rotation;
            state.opacity = d.opacity;
            one->drawImage(d.surface);
        }
        EXPECT_EQ(pixelsIn(*batched), pixelsIn(*single)) << setup.name;
        const engine::DrawState& after = batch->getState();
        EXPECT_EQ(after.translation, (engine::Vector2<float>{1.0f, 2.0f})) << setup.name;
        EXPECT_EQ(after.scale, (engine::Vector2<float>{1.0f, 1.0f})) << setup.name;
        EXPECT_EQ(after.rotation, 0.0f) << setup.name;
        EXPECT_EQ(after.opacity, 0.5f) << setup.name;
    }
}

// ---- primitives ----

TEST_F(DXDrawContextTest, RectanglesAreClippedToTheTarget) {
    state().color = {1, 1, 1, 1};
    const engine::Rect<int> rect(-5, -5, 10, 10);
    context->drawRect(&rect);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool edge = x < 10 && y < 10 && (x == 0 || y == 0 || x == 9 || y == 9);
            EXPECT_EQ(at(x, y), edge ? 0xffffffffu : kBackground) << x << "," << y;
        }
    }
    // Opacity 0.5 is factor 127: white becomes 126 at alpha 126, laid over the pixel.
    state().opacity = 0.5f;
    context->fillRect(30.0f, 20.0f);
    EXPECT_EQ(at(20, 15), bgraPixel(142, 142, 142, 255));
    EXPECT_EQ(at(30, 15), kBackground);
}

TEST_F(DXDrawContextTest, TranslucentOutlinesBlendTheirCornersTwice) {
    state().color = {0, 0, 0, 0.5f}; // black at alpha 127
    const engine::Rect<int> rect(2, 2, 5, 5);
    context->drawRect(&rect);
    uint32_t once = kBackground;
    blitop::Over::apply(0x7f000000u, once, {}, 0, 0);
    uint32_t twice = once;
    blitop::Over::apply(0x7f000000u, twice, {}, 0, 0);
    EXPECT_EQ(at(3, 2), once);
    EXPECT_EQ(at(2, 2), twice);
    EXPECT_EQ(at(3, 3), kBackground);
}

TEST_F(DXDrawContextTest, TransparentColoursChangeNothing) {
    state().color = {1, 0.5f, 0.25f, 0};
    const engine::Rect<int> rect(1, 1, 20, 20);
    const engine::Vector2<float> a(1, 1);
    const engine::Vector2<float> b(30, 20);
    context->drawRect(&rect);
    context->fillRect(&rect);
    context->drawLine(&a, &b);
    context->drawCircle(&b, 5);
    EXPECT_EQ(changedPixels(), 0);
}

TEST_F(DXDrawContextTest, OverdrawFillsCountUpAndKeepAlpha) {
    context->setOverdrawFlag(true);
    const engine::Rect<int> rect(0, 0, 4, 4);
    setAt(1, 1, 0x4d000000u);
    for (int i = 0; i < 8; ++i) {
        context->fillRect(&rect);
    }
    EXPECT_EQ(at(1, 1), 0x4dffffffu);
    EXPECT_EQ(at(4, 4), kBackground);
}

TEST_F(DXDrawContextTest, LinesAreDrawnWhollyInsideOrNotAtAll) {
    state().color = {1, 1, 1, 1};
    const auto line = [&](float x0, float y0, float x1, float y1) {
        const engine::Vector2<float> from(x0, y0);
        const engine::Vector2<float> to(x1, y1);
        context->drawLine(&from, &to);
    };
    line(0, 0, 3, 0); // the end point is not drawn
    EXPECT_EQ(at(2, 0), 0xffffffffu);
    EXPECT_EQ(at(3, 0), kBackground);
    line(0, 5, 0.5f, 5.9f); // no whole step
    line(0, 7, 40, 7);      // ends at the width
    EXPECT_EQ(changedPixels(), 3);
    // Translation (2.9, -0.5) moves a line by its fractions.
    state().translation = {2.9f, -0.5f};
    line(0, 10.5f, 3, 10.5f);
    EXPECT_EQ(at(2, 10), 0xffffffffu);
    EXPECT_EQ(at(4, 10), 0xffffffffu);
    EXPECT_EQ(at(5, 10), kBackground);
    // but a rectangle by whole pixels.
    const engine::Rect<int> rect(0, 20, 1, 21);
    context->fillRect(&rect);
    EXPECT_EQ(at(2, 20), 0xffffffffu);
}

TEST_F(DXDrawContextTest, CirclesRepeatCoincidingPoints) {
    state().color = {0, 0, 0, 0.5f};
    uint32_t expected[9] = {kBackground};
    for (int i = 1; i < 9; ++i) {
        expected[i] = expected[i - 1];
        blitop::Over::apply(0x7f000000u, expected[i], {}, 0, 0);
    }
    const engine::Vector2<float> centre(20.5f, 10.5f);
    context->drawCircle(&centre, 0.0f);
    EXPECT_EQ(at(20, 10), expected[8]);
    EXPECT_EQ(changedPixels(), 1);
    // Radius 1 at (5.7, 5.2) touches four pixels, each four times.
    const engine::Vector2<float> small(5.7f, 5.2f);
    context->drawCircle(&small, 1.0f);
    for (auto [x, y] : {std::pair{6, 5}, std::pair{5, 6}, std::pair{5, 4}, std::pair{4, 5}}) {
        EXPECT_EQ(at(x, y), expected[4]) << x << "," << y;
    }
    EXPECT_EQ(changedPixels(), 5);
    // Touching the right edge is outside.
    const engine::Vector2<float> edge(35.0f, 10.0f);
    context->drawCircle(&edge, 5.0f);
    EXPECT_EQ(changedPixels(), 5);
}

TEST_F(DXDrawContextTest, ClearDarkensByAlphaInsideTheClip) {
    setAt(1, 0, 0x80402010u);
    context->addClipRect(engine::RectList::kIntersect, {0, 0, 2, 1});
    context->clear();
    EXPECT_EQ(at(0, 0), 0xff000000u);
    EXPECT_EQ(at(1, 0), bgraPixel(dxdriver::div255(0x10 * 127), dxdriver::div255(0x20 * 127),
                                  dxdriver::div255(0x40 * 127), 0x80));
    EXPECT_EQ(at(2, 0), kBackground);
    // A region that resolves to nothing clears nothing; no clip at all clears everything.
    context->addClipRect(engine::RectList::kIntersect, {5, 5, 6, 6});
    context->clear();
    EXPECT_EQ(at(5, 5), kBackground);
    engine::Ref<DXDrawContext> unclipped(new DXDrawContext(target.get()));
    unclipped->clear();
    EXPECT_EQ(at(39, 29), 0xff000000u);
}

TEST_F(DXDrawContextTest, FillAllIgnoresClipAndTranslation) {
    context->addClipRect(engine::RectList::kIntersect, {0, 0, 1, 1});
    state().translation = {5, 5};
    state().opacity = 0.5f;
    state().color = {0, 1, 0, 1};
    context->fillAll();
    EXPECT_EQ(pixelsIn(*target), std::vector<uint32_t>(40 * 30, 0xff00ff00u));
}

} // namespace
