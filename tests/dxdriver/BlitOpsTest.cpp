// The blitter's pixel operations on single pixels: the worked examples of their integer
// arithmetic and the rules of when they write nothing.
#include "dxdriver/BlitOps.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace dxdriver::blitop;

uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

template <typename Op>
uint32_t applied(uint32_t p, uint32_t d, const typename Op::Record& record, int x = 0, int y = 0) {
    Op::apply(p, d, record, x, y);
    return d;
}

TEST(BlitOpsTest, SourceOverBlendsWithRoundedDivision) {
    // div255(200 * 127) = 100, so blue 25 + 100, green 50 + 100, red 100 + 100 (saturating).
    EXPECT_EQ(applied<Over>(bgra(25, 50, 100, 128), bgra(200, 200, 200, 255), {}), bgra(125, 150, 200, 255));
    EXPECT_EQ(applied<Over>(bgra(9, 9, 9, 255), bgra(1, 2, 3, 4), {}), bgra(9, 9, 9, 255));
    EXPECT_EQ(applied<Over>(bgra(9, 9, 9, 0), bgra(1, 2, 3, 4), {}), bgra(1, 2, 3, 4));
    EXPECT_EQ(applied<Over>(bgra(200, 0, 0, 100), bgra(200, 0, 0, 255), {}), bgra(255, 0, 0, 255));
}

TEST(BlitOpsTest, OpacityFactorScalesBeforeBlending) {
    const uint32_t opaque = bgra(255, 128, 2, 255);
    const uint32_t d = bgra(100, 100, 100, 100);
    // Full strength stores the pixel bit for bit.
    EXPECT_EQ(applied<OverOpacity>(opaque, d, dxdriver::kFullFactor), opaque);
    // Factor 128 halves first (255 -> 127, truncating), then blends with alpha 127, keeping
    // div255(100 * 128) = 50 of the destination.
    EXPECT_EQ(applied<OverOpacity>(opaque, d, 128), bgra(177, 114, 51, 177));
    EXPECT_EQ(applied<OverOpacity>(opaque, d, 0), d);
    // The additive operation saturates every channel, alpha included.
    EXPECT_EQ(applied<Additive>(bgra(200, 10, 60, 100), bgra(100, 10, 250, 200), dxdriver::kFullFactor),
              bgra(255, 20, 255, 255));
    EXPECT_EQ(applied<Additive>(bgra(200, 10, 60, 100), bgra(0, 0, 0, 0), 128), bgra(100, 5, 30, 50));
}

TEST(BlitOpsTest, TransparentSourcesWriteOnlyWhereTheRulesSay) {
    const uint32_t p = bgra(50, 60, 70, 0); // colour bytes under alpha 0
    const uint32_t d = bgra(1, 2, 3, 200);
    dxdriver::ColorParams colour;
    colour.colour[0] = colour.colour[1] = colour.colour[2] = 200;
    dxdriver::AddColorParams add;
    add.addend[2] = 100;
    EXPECT_EQ(applied<OverOpacity>(p, d, 200), d);
    EXPECT_EQ(applied<AddColor>(p, d, add), d);
    EXPECT_EQ(applied<Multiply>(p, d, colour), d);
    EXPECT_EQ(applied<BlendColor>(p, d, colour), d);
    EXPECT_EQ(applied<Additive>(p, d, dxdriver::kFullFactor), d);
    EXPECT_EQ(applied<Copy>(p, d, {}), p);
    EXPECT_EQ(applied<MultiplyOpaque>(p, d, colour), bgra(39, 47, 55, 0));
    EXPECT_EQ(applied<AlphaIntersect>(p, d, {}), bgra(1, 2, 3, 0));
}

TEST(BlitOpsTest, AlphaTestAndIntersect) {
    const uint32_t d = bgra(1, 2, 3, 200);
    EXPECT_EQ(applied<AlphaTest>(bgra(9, 9, 9, 5), d, 5), d);
    EXPECT_EQ(applied<AlphaTest>(bgra(9, 9, 9, 6), d, 5), bgra(9, 9, 9, 6));
    EXPECT_EQ(applied<AlphaIntersect>(bgra(9, 9, 9, 255), d, {}), d);
    EXPECT_EQ(applied<AlphaIntersect>(bgra(9, 9, 9, 100), d, {}), bgra(1, 2, 3, 45));
}

TEST(BlitOpsTest, OverdrawCountsUpToWhiteAndKeepsAlpha) {
    const std::vector<uint32_t> expected = {bgra(255, 0, 0, 7),     bgra(0, 255, 0, 7),    bgra(255, 255, 0, 7),
                                            bgra(0, 0, 255, 7),     bgra(255, 0, 255, 7),  bgra(0, 255, 255, 7),
                                            bgra(255, 255, 255, 7), bgra(255, 255, 255, 7)};
    uint32_t d = bgra(0, 0, 0, 7);
    for (uint32_t want : expected) {
        Overdraw::apply(0xffffffffu, d, {}, 0, 0);
        EXPECT_EQ(d, want);
    }
}

TEST(BlitOpsTest, MaskTintReadsTheMaskAtAnOffsetPosition) {
    // A 3 x 2 mask whose only set pixel, (1, 1), has alpha 1.
    std::vector<uint32_t> maskPixels = {0, 0, 0, 0, bgra(0, 0, 0, 1), 0};
    dxdriver::MaskTintParams record;
    record.tint[0] = 255;
    record.tint[1] = 128;
    record.tint[2] = 0;
    const uint32_t p = bgra(200, 100, 50, 9);
    const uint32_t d = bgra(1, 2, 3, 77);
    const uint32_t tinted = bgra(199, 50, 0, 77);
    // No mask: every pixel is tinted, and the destination alpha stays.
    EXPECT_EQ(applied<MaskTint>(p, d, record, 0, 0), tinted);
    record.mask = {3, 2, 0, 0, 3, maskPixels.data()};
    record.offsetX = 5;
    record.offsetY = -30;
    // Mask pixel (1, 1) is read for the drawn pixel (1 + 24 - 5, 1 - 20 + 30).
    EXPECT_EQ(applied<MaskTint>(p, d, record, 20, 11), bgra(200, 100, 50, 77));
    EXPECT_EQ(applied<MaskTint>(p, d, record, 19, 11), tinted);
    EXPECT_EQ(applied<MaskTint>(p, d, record, 20, 12), tinted); // beyond the mask's height
}

TEST(BlitOpsTest, AddColorAddsTheScaledAddendRoundingDown) {
    dxdriver::AddColorParams record;
    record.addend[0] = 255;
    record.addend[1] = -1;
    record.addend[2] = -300;
    const uint32_t p = bgra(10, 10, 200, 128);
    const uint32_t d = bgra(0, 0, 0, 255);
    // Over gives (10, 10, 200, 255); then addend x 128 / 256 rounded toward minus infinity:
    // +127, -1, -150.
    EXPECT_EQ(applied<AddColor>(p, d, record), bgra(137, 9, 50, 255));

    // With no addends it is the blended source-over with opacity, for every input.
    std::mt19937 rng(7);
    dxdriver::AddColorParams zero;
    for (int i = 0; i < 20000; ++i) {
        zero.factor = rng() % 2 ? dxdriver::kFullFactor : static_cast<int32_t>(rng() % 255);
        const uint32_t src = static_cast<uint32_t>(rng());
        const uint32_t dst = static_cast<uint32_t>(rng());
        ASSERT_EQ(applied<AddColor>(src, dst, zero), applied<OverOpacity>(src, dst, zero.factor)) << i;
    }
}

TEST(BlitOpsTest, ColourModesMultiplyAndBlend) {
    dxdriver::ColorParams record;
    record.colour[0] = 255;
    record.colour[1] = 128;
    record.colour[2] = 0;
    record.colour[3] = 255;
    const uint32_t p = bgra(200, 200, 200, 200);
    EXPECT_EQ(applied<MultiplyOpaque>(p, 0, record), bgra(200, 100, 0, 200));
    record.factor = dxdriver::kFullFactor;
    const uint32_t d = bgra(0, 0, 255, 255);
    // (200, 100, 0, 200) over d: red keeps div255(255 * 55) = 55.
    EXPECT_EQ(applied<Multiply>(p, d, record), bgra(200, 100, 55, 255));
    // Blend: the premultiplied colour (alpha 127) over the pixel inside its coverage.
    dxdriver::ColorParams blend;
    blend.colour[0] = 0;
    blend.colour[1] = 63;
    blend.colour[2] = 127;
    blend.colour[3] = 127;
    const uint32_t t = bgra(dxdriver::div255(200 * 128), dxdriver::div255(200 * 128) + dxdriver::div255(63 * 200),
                            dxdriver::div255(200 * 128) + dxdriver::div255(127 * 200),
                            dxdriver::div255(200 * 128) + dxdriver::div255(127 * 200));
    EXPECT_EQ(applied<BlendColor>(p, 0, blend), t);
}

} // namespace
