// The span loops on tiny pictures of distinct pixels: which source pixel, or which mix of source
// pixels, each destination pixel receives. Every case runs through both implementations.
#include "PixelBuffer.h"
#include "dxdriver/BlitOps.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/ImageBlit.h"
#include "dxdriver/SpanSet.h"
#include "engine/Ref.h"

#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using blittest::PixelBuffer;
using dxdriver::BlitPath;
using dxdriver::blitop::Copy;

constexpr uint32_t kUntouched = 0x12345678u;

uint32_t grey(uint32_t v, uint32_t a = 255) {
    return a << 24 | v << 16 | v << 8 | v;
}

// Pixel (x, y) of a distinct picture: blue carries x, green y.
uint32_t distinct(int x, int y) {
    return 0xff000000u | 0x400000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

PixelBuffer distinctPicture(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.at(x, y) = distinct(x, y);
        }
    }
    return picture;
}

PixelBuffer row(const std::vector<uint32_t>& pixels, int height = 1) {
    PixelBuffer picture(static_cast<int>(pixels.size()), height);
    for (int y = 0; y < height; ++y) {
        for (size_t x = 0; x < pixels.size(); ++x) {
            picture.at(static_cast<int>(x), y) = pixels[x];
        }
    }
    return picture;
}

std::vector<uint32_t> rowOf(const PixelBuffer& picture, int y) {
    std::vector<uint32_t> pixels;
    for (int x = 0; x < picture.width(); ++x) {
        pixels.push_back(picture.at(x, y));
    }
    return pixels;
}

class BlitSpansTest : public testing::TestWithParam<BlitPath> {
protected:
    template <typename Op = Copy>
    const dxdriver::SpanSet<Op>& spans() {
        return dxdriver::spanSet<Op>(GetParam());
    }
};

TEST_P(BlitSpansTest, StraightDrawsTheOverlapMirroredAsAsked) {
    PixelBuffer source = distinctPicture(5, 4);
    struct Case {
        int flip;
        int sourceX0; // source column of destination (0, y), and step
        int stepX;
        int sourceY0;
        int stepY;
    };
    // The destination is 3 x 3, so only the first three columns and rows take part.
    for (const Case& c : {Case{0, 0, 1, 0, 1}, Case{1, 2, -1, 0, 1}, Case{2, 0, 1, 2, -1}, Case{3, 2, -1, 2, -1}}) {
        PixelBuffer dest(3, 3, kUntouched);
        spans().straight(dest.area(), source.area(), c.flip, {});
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(dest.at(x, y), distinct(c.sourceX0 + c.stepX * x, c.sourceY0 + c.stepY * y))
                    << "flip " << c.flip << " at " << x << "," << y;
            }
        }
    }
}

TEST_P(BlitSpansTest, StraightSourceOverSettlesPixelsInPairs) {
    // Pairs: (transparent with colour, opaque), (transparent, transparent with colour), then an odd
    // transparent pixel with colour. Only a pair with something visible blends its transparent
    // pixel, adding its colour bytes.
    const uint32_t ghost = 0x00101010u;
    PixelBuffer source = row({ghost, grey(200), 0, ghost, ghost});
    PixelBuffer dest = row({grey(50), grey(50), grey(50), grey(50), grey(50)});
    spans<dxdriver::blitop::Over>().straight(dest.area(), source.area(), 0, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{0xff424242u, grey(200), grey(50), grey(50), grey(50)}));
}

TEST_P(BlitSpansTest, WaveShiftsEachRowByItsTableEntry) {
    PixelBuffer source = row({grey(40), grey(80), grey(120), grey(160), grey(200)}, 3);
    // Entry 512: two pixels of lead-in, then the row unmixed. Entry 128: half of each pixel goes
    // to its right neighbour; the first takes half of itself back. Entry 0: no change.
    const int32_t table[] = {512, 128, 0};
    dxdriver::LockedArea area = source.area();
    PixelBuffer dest(5, 3, kUntouched);
    spans().wave(dest.area(), area, dxdriver::WaveRows{3, 0, table}, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(40), grey(40), grey(40), grey(80), grey(120)}));
    EXPECT_EQ(rowOf(dest, 1), (std::vector<uint32_t>{grey(40), grey(60), grey(100), grey(140), grey(180)}));
    EXPECT_EQ(rowOf(dest, 2), rowOf(source, 2));

    // The table follows the picture's rows: drawn from its row 1 on, the picture's rows keep the
    // entries a whole draw gives them.
    PixelBuffer whole(5, 3, kUntouched);
    spans().wave(whole.area(), area, dxdriver::WaveRows{3, 2, table}, {});
    area.top = 1;
    area.bits = &source.at(0, 1);
    area.height = 2;
    PixelBuffer lower(5, 2, kUntouched);
    spans().wave(lower.area(), area, dxdriver::WaveRows{3, 2, table}, {});
    EXPECT_EQ(rowOf(whole, 1), (std::vector<uint32_t>{grey(40), grey(40), grey(40), grey(80), grey(120)}));
    EXPECT_EQ(rowOf(lower, 0), rowOf(whole, 1));
    EXPECT_EQ(rowOf(lower, 1), rowOf(whole, 2));
}

TEST_P(BlitSpansTest, ShiftedSpanSplitsEachPixelIntoFourShares) {
    // All three weights are div255(128 * 127) = 64: 255 splits into 66 + 63 + 63 + 63.
    PixelBuffer single = row({0xffffffffu});
    PixelBuffer dest(2, 2, kUntouched);
    spans().shifted(dest.area(), single.area(), 128, 128, 0, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(66, 66), grey(63, 63)}));
    EXPECT_EQ(rowOf(dest, 1), (std::vector<uint32_t>{grey(63, 63), grey(63, 63)}));

    // Only down shares move when fx is 0: wD = div255(255 * 100) = 100.
    PixelBuffer pair = row({grey(255), grey(0, 255)});
    PixelBuffer down(3, 2, kUntouched);
    spans().shifted(down.area(), pair.area(), 0, 100, 0, {});
    EXPECT_EQ(rowOf(down, 0), (std::vector<uint32_t>{grey(156, 156), grey(0, 156), 0}));
    EXPECT_EQ(rowOf(down, 1), (std::vector<uint32_t>{grey(99, 99), grey(0, 99), 0}));
}

TEST_P(BlitSpansTest, ShiftedSpanPushesSharesIntoNeighbours) {
    // A transparent pixel right of a visible one receives that pixel's right share; the last
    // written column holds pushed shares only.
    PixelBuffer source = row({grey(200), 0, 0});
    PixelBuffer dest(4, 2, kUntouched);
    spans().shifted(dest.area(), source.area(), 128, 0, 0, {});
    // wR = div255(255 * 128) = 128: 200 gives 100 right and keeps 100.
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(100, 128), grey(100, 127), kUntouched, 0}));

    // Mirrored, a destination three wide reads source columns 1 and 0, in that order.
    PixelBuffer mirrored(3, 2, kUntouched);
    spans().shifted(mirrored.area(), source.area(), 128, 0, dxdriver::kFlipHorizontal, {});
    EXPECT_EQ(rowOf(mirrored, 0), (std::vector<uint32_t>{kUntouched, grey(100, 128), grey(100, 127)}));

    // One column wide: nothing is read, the column holds what is pushed into it (nothing).
    PixelBuffer narrow(1, 2, kUntouched);
    spans().shifted(narrow.area(), source.area(), 128, 128, 0, {});
    EXPECT_EQ(rowOf(narrow, 0), std::vector<uint32_t>{0});
    EXPECT_EQ(rowOf(narrow, 1), std::vector<uint32_t>{0});
}

TEST_P(BlitSpansTest, NearestStepsExactly) {
    PixelBuffer three = distinctPicture(3, 1);
    PixelBuffer wide(7, 1, kUntouched);
    spans().nearest(wide.area(), three.area(), 0, {});
    std::vector<uint32_t> expected;
    for (int x : {0, 0, 0, 1, 1, 2, 2}) {
        expected.push_back(distinct(x, 0));
    }
    EXPECT_EQ(rowOf(wide, 0), expected);

    PixelBuffer seven = distinctPicture(7, 1);
    PixelBuffer narrow(3, 1, kUntouched);
    spans().nearest(narrow.area(), seven.area(), dxdriver::kFlipHorizontal, {});
    EXPECT_EQ(rowOf(narrow, 0), (std::vector<uint32_t>{distinct(6, 0), distinct(4, 0), distinct(2, 0)}));
}

TEST_P(BlitSpansTest, SmoothMixesTwoByTwoNeighbours) {
    // xStep = (2 * 256 - 256) / 4 = 64: samples at 0, 1/4, 1/2 and 3/4 of the way.
    PixelBuffer source = row({grey(0), grey(200)}, 2);
    PixelBuffer dest(4, 1, kUntouched);
    spans().smooth(dest.area(), source.area(), 0, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(0), grey(50), grey(100), grey(150)}));
    // Mirrored, the right-hand neighbour of a sample is the pixel to its left.
    spans().smooth(dest.area(), source.area(), dxdriver::kFlipHorizontal, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(200), grey(150), grey(100), grey(50)}));

    // Equal neighbours come back unchanged at any fraction.
    PixelBuffer flat = row({grey(100, 100), grey(100, 100), grey(100, 100)}, 3);
    PixelBuffer stretched(7, 5, kUntouched);
    spans().smooth(stretched.area(), flat.area(), 3, {});
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(rowOf(stretched, y), std::vector<uint32_t>(7, grey(100, 100)));
    }
    // A wholly transparent neighbourhood is skipped, even by the copy.
    PixelBuffer clear = row({0, 0}, 2);
    spans().smooth(dest.area(), clear.area(), 0, {});
    EXPECT_EQ(rowOf(dest, 0), (std::vector<uint32_t>{grey(200), grey(150), grey(100), grey(50)}));
}

TEST_P(BlitSpansTest, ScaledSpansOfAOnePixelHighSource) {
    PixelBuffer line = row({grey(9), grey(9)});
    PixelBuffer dest(2, 3, kUntouched);
    spans().smooth(dest.area(), line.area(), 0, {});
    EXPECT_EQ(rowOf(dest, 2), std::vector<uint32_t>(2, kUntouched));
    spans().nearest(dest.area(), line.area(), 0, {});
    EXPECT_EQ(rowOf(dest, 2), std::vector<uint32_t>(2, grey(9)));
}

class RotatedDrawTest : public BlitSpansTest {
protected:
    engine::Ref<dxdriver::EngineSurface> surface(int width, int height, uint32_t fill) {
        engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
        s->resize(width, height);
        const dxdriver::LockedArea area = *s->lockAll();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                area.row(y)[x] = fill ? fill : distinct(x, y);
            }
        }
        s->unlock();
        return s;
    }
    dxdriver::ImageBlit blit(dxdriver::EngineSurface& target, dxdriver::EngineSurface& image, float rotation) {
        dxdriver::ImageBlit b;
        b.target = &target;
        b.image = &image;
        b.clip = engine::Rect<int>(0, 0, target.getWidth(), target.getHeight());
        b.source = engine::Rect<int>(0, 0, image.getWidth(), image.getHeight());
        b.x = 20.0f;
        b.y = 10.0f;
        b.rotation = rotation;
        b.path = GetParam();
        return b;
    }
};

TEST_P(RotatedDrawTest, QuarterTurnSamplesTheTurnedPicture) {
    // A 6 x 5 picture turned a quarter clockwise about its origin at (20, 10) covers x 15..19 and
    // y 10..15. A cell samples the source at its top-left corner, and the span keeps a margin
    // inside the picture's edges, so columns 17, 18, 19 show source rows 3, 2, 1, and rows
    // 10..14 show source columns 0..4 (the top edge now runs downward).
    engine::Ref<dxdriver::EngineSurface> target = surface(30, 20, kUntouched);
    engine::Ref<dxdriver::EngineSurface> image = surface(6, 5, 0);
    dxdriver::transformBlit<Copy>(blit(*target, *image, std::numbers::pi_v<float> / 2), {});
    const dxdriver::LockedArea area = *target->lockAll();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool drawn = x >= 17 && x <= 19 && y >= 10 && y <= 14;
            EXPECT_EQ(area.row(y)[x], drawn ? distinct(y - 10, 20 - x) : kUntouched) << x << "," << y;
        }
    }
}

TEST_P(RotatedDrawTest, SourcesUnderTwoPixelsDrawNothing) {
    engine::Ref<dxdriver::EngineSurface> target = surface(30, 20, kUntouched);
    for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 1}}) {
        engine::Ref<dxdriver::EngineSurface> image = surface(w, h, 0xffffffffu);
        dxdriver::ImageBlit b = blit(*target, *image, 0.3f);
        b.sx = b.sy = 3.0f;
        dxdriver::transformBlit<Copy>(b, {});
        const dxdriver::LockedArea area = *target->lockAll();
        for (int y = 0; y < 20; ++y) {
            ASSERT_EQ(std::vector<uint32_t>(area.row(y), area.row(y) + 30), std::vector<uint32_t>(30, kUntouched));
        }
    }
}

std::string pathName(const testing::TestParamInfo<BlitPath>& info) {
    return info.param == BlitPath::Fast ? "Fast" : "Reference";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, BlitSpansTest, testing::Values(BlitPath::Reference, BlitPath::Fast), pathName);
INSTANTIATE_TEST_SUITE_P(BothPaths, RotatedDrawTest, testing::Values(BlitPath::Reference, BlitPath::Fast), pathName);

} // namespace
