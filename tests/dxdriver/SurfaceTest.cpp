// The memory surface's pixel operations: colour conversion, premultiplication, anchors, fills,
// copies and effects, opaque bounds, trimming and sizes.
#include "dxdriver/EngineSurface.h"
#include "dxdriver/ImageLimits.h"
#include "dxdriver/PixelOps.h"
#include "dxdriver/PixelSummary.h"
#include "engine/Exception.h"
#include "engine/PixelFx.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using dxdriver::EngineSurface;

// Every pixel gets the given value, which defaults to 0 (transparent black), and the lock is
// released before the surface is returned.
engine::Ref<EngineSurface> makeSurface(int width, int height, uint32_t pixel = 0) {
    engine::Ref<EngineSurface> surface(new EngineSurface());
    surface->resize(width, height);
    dxdriver::LockedArea* area = surface->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            area->row(y)[x] = pixel;
        }
    }
    surface->unlock();
    return surface;
}

// Returns a reference into the locked pixels, so assigning through it changes the surface. It does
// not unlock.
uint32_t& pixelAt(EngineSurface& surface, int x, int y) {
    return surface.lockAll()->row(y)[x];
}

// Row-major, like the pixels helper in the scale tests: pixel (x, y) is at index y * width + x.
std::vector<uint32_t> surfacePixels(EngineSurface& surface) {
    const dxdriver::LockedArea area = *surface.lockAll();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        pixels.insert(pixels.end(), area.row(y), area.row(y) + area.width);
    }
    return pixels;
}

// Pixels are 0xAARRGGBB, and each channel is c * 255 truncated. For example 0.5 gives 127.5, so
// 0x7f; 0.999 gives 254.7, so 0xfe; 0.004 gives 1.02, so 0x01. In the last case 2.0 gives 510,
// whose low byte is 0xfe, and -0.5 gives -127, whose low byte is 0x81.
TEST(PixelOpsTest, ColourChannelsAreTruncatedAndKeepTheirLowByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        engine::Color colour;
        uint32_t pixel;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xffff7f00u},
        {{0.999f, 0.004f, 0.2f, 0.5f}, 0x7ffe0133u},
        // Channels outside 0..1 wrap to their low byte; beyond the integer range, or not a number,
        // they give 0, as the original x86 conversion did.
        {{2.0f, -0.5f, 1e30f, nan}, 0x00fe8100u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dxdriver::colorToPixel(c.colour), c.pixel) << c.colour.r << " " << c.colour.g;
    }
}

TEST(PixelOpsTest, PremultiplicationRoundsToNearestOverTheAreaOnly) {
    // div255 is exact rounding of c * a / 255 for every byte pair.
    for (uint32_t c = 0; c < 256; ++c) {
        // All 65536 pairs are checked, with lround on the exact quotient as the reference.
        for (uint32_t a = 0; a < 256; ++a) {
            ASSERT_EQ(dxdriver::div255(c * a), static_cast<uint32_t>(std::lround(c * a / 255.0))) << c << " " << a;
        }
    }
    // Red 200, green 100, blue 50 at alpha 128 becomes bytes 25, 50, 100, 128.
    engine::Ref<EngineSurface> surface = makeSurface(3, 2, 0x80c86432u);
    // Alpha 0 with full colour must come out as 0, since every channel is multiplied by an alpha
    // of zero.
    pixelAt(*surface, 2, 0) = 0x00ffffffu;
    // Rectangles are left, top, right, bottom with right and bottom exclusive, so this covers
    // pixels 1 and 2 of row 0 only. Pixel 0 and the whole second row keep their values.
    const engine::Rect<int> rect(1, 0, 3, 1);
    dxdriver::premultiplyAlpha(*surface->lock(&rect));
    EXPECT_EQ(surfacePixels(*surface),
              (std::vector<uint32_t>{0x80c86432u, 0x80643219u, 0x00000000u, 0x80c86432u, 0x80c86432u, 0x80c86432u}));
}

// For 10 x 8 the centre is (5, 4). The table maps 1 to the centre, 2 to bottom centre, 3 to top
// centre, 4 to upper right, 5 to lower left and 6 to lower right.
TEST(SurfaceTest, AnchorsPlaceTheOriginOnTheNamedPoint) {
    engine::Ref<EngineSurface> surface = makeSurface(10, 8);
    struct Case {
        int anchor;
        float x;
        float y;
    };
    // The right edge is x = width, the bottom edge y = height - 1; unknown anchors are upper left.
    const Case cases[] = {{0, 0, 0}, {1, 5, 4},  {2, 5, 7}, {3, 5, 0}, {4, 10, 0},
                          {5, 0, 7}, {6, 10, 7}, {9, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        // The origin is reset before each anchor, so the check shows that setAnchor replaces the
        // origin rather than offsetting it.
        surface->setOrigin(3.0f, 3.0f);
        surface->setAnchor(c.anchor);
        EXPECT_EQ(surface->getOrigin()[0], c.x) << c.anchor;
        EXPECT_EQ(surface->getOrigin()[1], c.y) << c.anchor;
    }
}

TEST(SurfaceTest, FillsWriteTheColoursPixelInsideTheSurfaceOnly) {
    engine::Ref<EngineSurface> surface = makeSurface(5, 4, 0x11111111u);
    const engine::Color red(1.0f, 0.0f, 0.0f, 0.5f);
    // Covers x 1 to 3 of row 2. Alpha 0.5 truncates to 0x7f, the same as in colorToPixel.
    surface->fillRect(red, engine::Rect<int>(1, 2, 4, 3));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = y == 2 && x >= 1 && x <= 3;
            EXPECT_EQ(pixelAt(*surface, x, y), inside ? 0x7fff0000u : 0x11111111u) << x << "," << y;
        }
    }
    // A rectangle reaching past every edge is clipped rather than written outside the pixels.
    surface->fillRect(engine::Color(0, 0, 1, 1), engine::Rect<int>(-3, -2, 9, 1));
    EXPECT_EQ(pixelAt(*surface, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixelAt(*surface, 4, 0), 0xff0000ffu);
    EXPECT_EQ(pixelAt(*surface, 4, 1), 0x11111111u);

    surface->fill(engine::Color(0, 1, 0, 1));
    EXPECT_EQ(surfacePixels(*surface), std::vector<uint32_t>(20, 0xff00ff00u));
}

TEST(SurfaceTest, OpaqueBoundsCoverThePixelsWithAlpha) {
    engine::Ref<EngineSurface> surface = makeSurface(4, 3, 0x00ffffffu);
    engine::Rect<int> bounds;
    // With no pixel that has alpha, the result is inverted, left = width and top = height with
    // right = bottom = 0, so it is empty.
    EXPECT_EQ(*surface->getOpaqueBounds(&bounds), engine::Rect<int>(4, 3, 0, 0));
    pixelAt(*surface, 1, 0) = 0x01000000u;
    pixelAt(*surface, 2, 2) = 0xff000000u;
    // Any nonzero alpha counts, even 1. Pixels at (1, 0) and (2, 2) give the exclusive bounds (1,
    // 0, 3, 3).
    EXPECT_EQ(*surface->getOpaqueBounds(&bounds), engine::Rect<int>(1, 0, 3, 3));
}

TEST(SurfaceTest, TrimmingCropsOnceAndKeepsUntrimmedCoordinates) {
    engine::Ref<EngineSurface> surface = makeSurface(10, 10);
    pixelAt(*surface, 3, 4) = 0xff123456u;
    surface->setOrigin(7.0f, 8.0f);
    // The 10 x 10 surface crops to the single visible pixel at (3, 4), and that crop offset is
    // subtracted from the origin: (7, 8) becomes (4, 4).
    surface->trimToOpaque();
    ASSERT_EQ(surface->getWidth(), 1);
    ASSERT_EQ(surface->getHeight(), 1);
    EXPECT_EQ(pixelAt(*surface, 0, 0), 0xff123456u);
    EXPECT_EQ(surface->getOrigin()[0], 4.0f);
    EXPECT_EQ(surface->getOrigin()[1], 4.0f);
    // Anchors still use the untrimmed size: the centre of 10 x 10 is (5, 5), which minus the
    // offset (3, 4) gives (2, 1).
    surface->setAnchor(dxdriver::kAnchorCenter);
    EXPECT_EQ(surface->getOrigin()[0], 5.0f - 3.0f);
    EXPECT_EQ(surface->getOrigin()[1], 5.0f - 4.0f);
    // setOrigin also takes untrimmed coordinates: (3, 4) minus the offset lands on 0.
    surface->setOrigin(3.0f, 4.0f);
    EXPECT_EQ(surface->getOrigin()[0], 0.0f);

    // Once trimmed, a surface stays as it is, even after new transparent borders appear.
    surface->resize(3, 3);
    surface->fill(engine::Color());
    pixelAt(*surface, 1, 1) = 0xffffffffu;
    surface->trimToOpaque();
    EXPECT_EQ(surface->getWidth(), 3);

    // A copy is not trimmed: its origin takes coordinates as given.
    engine::Ref<engine::Surface> copy(surface->copy());
    copy->setOrigin(3.0f, 4.0f);
    EXPECT_EQ(copy->getOrigin()[0], 3.0f);
}

TEST(SurfaceTest, TrimmingLeavesWholeOrInvisibleSurfacesAsTheyAre) {
    // Without a visible pixel there is nothing to crop to: the surface keeps its size and pixels,
    // and stays drawable.
    engine::Ref<EngineSurface> clear = makeSurface(4, 3, 0x00abcdefu);
    // Every pixel has alpha 0, so nothing is visible even though the colour bytes are set.
    clear->setOrigin(2.0f, 1.0f);
    clear->trimToOpaque();
    EXPECT_EQ(clear->getWidth(), 4);
    EXPECT_EQ(clear->getHeight(), 3);
    EXPECT_EQ(surfacePixels(*clear), std::vector<uint32_t>(12, 0x00abcdefu));
    EXPECT_EQ(clear->getOrigin()[0], 2.0f);
    clear->setAnchor(dxdriver::kAnchorUpperRight);
    // The upper right x equals the full width 4, with no crop offset subtracted.
    EXPECT_EQ(clear->getOrigin()[0], 4.0f);

    engine::Ref<EngineSurface> whole = makeSurface(2, 2, 0x80000000u);
    // Alpha 0x80 on every pixel leaves no transparent border to remove.
    whole->trimToOpaque();
    EXPECT_EQ(whole->getWidth(), 2);

    engine::Ref<EngineSurface> empty(new EngineSurface());
    // A surface that was never resized has width 0, and trimming it keeps that.
    empty->trimToOpaque();
    EXPECT_EQ(empty->getWidth(), 0);
}

// Swaps red and blue and reports every pixel it saw.
class SwapFx : public engine::PixelFx {
public:
    // Records each visited coordinate in call order and passes alpha through unchanged.
    void apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override {
        seen.push_back({x, y});
        *outR = b;
        *outG = g;
        *outB = r;
        *outA = a;
    }
    std::string getName() const override { return "swap"; }

    std::vector<std::pair<int, int>> seen;
};

TEST(SurfaceTest, CopiesKeepPixelsKindOriginAndName) {
    engine::Ref<EngineSurface> surface = makeSurface(3, 2, 0x80102030u);
    surface->setName("res/tile.png");
    surface->setPixelKind(engine::kPixelAlphaTest, 7);
    surface->setOrigin(1.5f, 2.5f);

    // copy returns a base-class pointer. The copy carries pixels, name, pixel kind with its
    // parameter, and origin.
    engine::Ref<EngineSurface> copy(static_cast<EngineSurface*>(surface->copy()));
    EXPECT_EQ(surfacePixels(*copy), surfacePixels(*surface));
    EXPECT_EQ(copy->getName(), "res/tile.png");
    EXPECT_EQ(copy->getPixelKind(), engine::kPixelAlphaTest);
    EXPECT_EQ(copy->getPixelParam(), 7);
    EXPECT_EQ(copy->getOrigin()[1], 2.5f);
    // The copy has its own pixels: clearing one of them leaves the original's value.
    pixelAt(*copy, 0, 0) = 0;
    EXPECT_EQ(pixelAt(*surface, 0, 0), 0x80102030u);

    SwapFx fx;
    engine::Ref<EngineSurface> swapped(static_cast<EngineSurface*>(surface->fxCopy(&fx)));
    EXPECT_EQ(swapped->getName(), "res/tile.png(swap)");
    // Swapping red and blue turns 0x80102030 into 0x80302010. fxCopy appends the effect's getName
    // in parentheses to the name.
    EXPECT_EQ(surfacePixels(*swapped), std::vector<uint32_t>(6, 0x80302010u));
    EXPECT_EQ(swapped->getPixelParam(), 7);
    EXPECT_EQ(swapped->getOrigin()[0], 1.5f);
    // Pixels are visited row by row, with x changing fastest.
    EXPECT_EQ(fx.seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
}

TEST(SurfaceTest, EffectsInPlaceStayInsideTheSurface) {
    engine::Ref<EngineSurface> surface = makeSurface(3, 3, 0xff0000ffu);
    SwapFx fx;
    // The rectangle (2, -5, 10, 2) is clipped to column 2, rows 0 and 1, so only two pixels are
    // visited.
    surface->applyFx(&fx, engine::Rect<int>(2, -5, 10, 2));
    EXPECT_EQ(fx.seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}}));
    EXPECT_EQ(pixelAt(*surface, 2, 1), 0xffff0000u);
    EXPECT_EQ(pixelAt(*surface, 1, 1), 0xff0000ffu);
    fx.seen.clear();
    surface->applyFx(&fx);
    EXPECT_EQ(fx.seen.size(), 9u);
    // The whole-surface pass visits all 9 pixels and swaps column 2 a second time, which restores
    // its original value.
    EXPECT_EQ(pixelAt(*surface, 2, 1), 0xff0000ffu);
}

TEST(SurfaceTest, LocksDescribeTheirRectangle) {
    engine::Ref<EngineSurface> surface = makeSurface(7, 3);
    // Four bytes per pixel: 7 * 3 * 4 = 84.
    EXPECT_EQ(surface->getByteSize(), 84);
    const dxdriver::LockedArea all = *surface->lockAll();
    const engine::Rect<int> rect(2, 1, 5, 3);
    const dxdriver::LockedArea part = *surface->lock(&rect);
    EXPECT_EQ(part.width, 3);
    EXPECT_EQ(part.height, 2);
    EXPECT_EQ(part.left, 2);
    EXPECT_EQ(part.top, 1);
    // The pitch is counted in pixels, the full row width of 7, not the locked width.
    EXPECT_EQ(part.pitch, 7);
    // bits points at the rectangle's first pixel, which is row 1, column 2, so 7 + 2 pixels past
    // the start.
    EXPECT_EQ(part.bits, all.bits + 7 + 2);
    surface->unlock();
    EXPECT_EQ(surface->lock(&rect)->bits != nullptr, true);
    surface->unlock();
    // Locking and unlocking do not move the pixel buffer.
    EXPECT_EQ(surface->lockAll()->bits, all.bits);
}

TEST(SurfaceTest, PixelSummaryBoundsEachRowsContent) {
    // Rows: zeros; content at 1 and 3 with a blank pixel between; a transparent pixel with colour.
    engine::Ref<EngineSurface> surface = makeSurface(5, 3);
    pixelAt(*surface, 1, 1) = 0x80102030u;
    pixelAt(*surface, 3, 1) = 0xff000000u;
    // Content means any nonzero pixel, not nonzero alpha. Each row gets first and an exclusive
    // end.
    dxdriver::PixelSummary summary = dxdriver::PixelSummary::of(*surface->lockAll());
    EXPECT_EQ(summary.rows.size(), 3u);
    EXPECT_EQ(summary.rows[0].first, summary.rows[0].end);
    EXPECT_EQ(summary.rows[1].first, 1);
    // The blank pixel between 1 and 3 stays inside the span 1 to 4.
    EXPECT_EQ(summary.rows[1].end, 4);
    EXPECT_TRUE(summary.blankWhereTransparent);
    // Alpha 0 with nonzero colour makes the row's span 4 to 5 and clears blankWhereTransparent.
    pixelAt(*surface, 4, 2) = 0x00000001u;
    summary = dxdriver::PixelSummary::of(*surface->lockAll());
    EXPECT_EQ(summary.rows[2].first, 4);
    EXPECT_EQ(summary.rows[2].end, 5);
    EXPECT_FALSE(summary.blankWhereTransparent);
}

// The summary is made when a second look finds the pixels unchanged, kept while they are only
// read, and retired by every way of changing them.
TEST(SurfaceTest, PixelSummaryFollowsEveryChange) {
    const engine::Rect<int> rect(0, 0, 2, 2);
    SwapFx fx;
    // Each entry is one way of changing the pixels, run on a fresh surface under the same checks.
    const std::pair<const char*, std::function<void(EngineSurface&)>> changes[] = {
        {"lock",
         [&](EngineSurface& s) {
             s.lock(&rect);
             s.unlock();
         }},
        {"lockAll",
         [](EngineSurface& s) {
             s.lockAll();
             s.unlock();
         }},
        {"fill", [](EngineSurface& s) { s.fill(engine::Color(1, 1, 1, 1)); }},
        {"fillRect", [&](EngineSurface& s) { s.fillRect(engine::Color(1, 1, 1, 1), rect); }},
        {"applyFx", [&](EngineSurface& s) { s.applyFx(&fx, rect); }},
        {"resize", [](EngineSurface& s) { s.resize(4, 4); }},
        {"scale", [](EngineSurface& s) { s.scale(2.0f); }},
        {"trimToOpaque", [](EngineSurface& s) { s.trimToOpaque(); }},
    };
    for (const auto& [name, change] : changes) {
        // Opaque but for a corner and a last column to trim away.
        engine::Ref<EngineSurface> surface = makeSurface(4, 4, 0xff000000u);
        pixelAt(*surface, 0, 0) = 0;
        for (int y = 0; y < 4; ++y) {
            pixelAt(*surface, 3, y) = 0;
        }
        // Releases the lock left by the pixelAt writes.
        surface->unlock();
        EXPECT_EQ(surface->getPixelSummary(), nullptr) << name;
        const dxdriver::PixelSummary* summary = surface->getPixelSummary();
        ASSERT_NE(summary, nullptr) << name;
        EXPECT_EQ(summary->rows[0].first, 1) << name;
        // A read-only lock keeps the summary: the same pointer comes back.
        surface->lockToRead(&rect);
        surface->unlock();
        EXPECT_EQ(surface->getPixelSummary(), summary) << name;
        change(*surface);
        EXPECT_EQ(surface->getPixelSummary(), nullptr) << name;
        ASSERT_NE(surface->getPixelSummary(), nullptr) << name;
        // The rebuilt summary has one entry per current row, for example 8 after scale(2).
        EXPECT_EQ(surface->getPixelSummary()->rows.size(), static_cast<size_t>(surface->getHeight())) << name;
    }
}

TEST(SurfaceTest, SizesOutsideTheLimitsAreRefusedAndChangeNothing) {
    engine::Ref<EngineSurface> surface = makeSurface(2, 2, 0xff00ff00u);
    const int side = static_cast<int>(dxdriver::kMaxImageSide);
    // {side, side} is refused even though neither side exceeds kMaxImageSide, so the size is
    // bounded by more than each side alone.
    const std::pair<int, int> refused[] = {{-1, 4}, {4, -1}, {side + 1, 1}, {1, side + 1}, {side, side}};
    for (const auto& [w, h] : refused) {
        // A refused size throws engine::Exception and keeps both the width and the pixels.
        EXPECT_THROW(surface->resize(w, h), engine::Exception) << w << " x " << h;
        EXPECT_EQ(surface->getWidth(), 2);
        EXPECT_EQ(pixelAt(*surface, 1, 1), 0xff00ff00u);
    }
    // Zero by zero is accepted: 0 bytes and a null pixel pointer. Filling it must still return
    // normally.
    surface->resize(0, 0);
    EXPECT_EQ(surface->getByteSize(), 0);
    EXPECT_EQ(surface->lockAll()->bits, nullptr);
    surface->fill(engine::Color(1, 1, 1, 1));
}

TEST(SurfaceTest, DebugLineNamesSizeReferencesAndComponents) {
    testsupport::TestEngine host;
    engine::Ref<EngineSurface> surface = makeSurface(7, 3);
    surface->setName("res/%s%n.png");
    surface->debugDump();
    // Width and height are padded to 4 characters and the byte count to 7. The name, including its
    // % sequences, is printed as it stands.
    EXPECT_EQ(host.log, "(   7x   3)\t     84 bytes\t 1 refs\t3 components\tres/%s%n.png\n");
    host.log.clear();
    surface->setPixelKind(engine::kPixelAlphaBlend, 0);
    surface->debugDump();
    // The alpha-blend kind reports 4 components where the default reports 3.
    EXPECT_NE(host.log.find("\t4 components\t"), std::string::npos);
}

} // namespace
