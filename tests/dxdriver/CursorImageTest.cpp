// The conversion of a surface into a 32 x 32 cursor with a key colour for transparency.
#include "dxdriver/CursorImage.h"

#include "dxdriver/EngineSurface.h"
#include "engine/Ref.h"
#include "tests/support/MemorySurface.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

using dxdriver::CursorImage;
using dxdriver::EngineSurface;

// The key colour as red, green and blue fractions; a surface pixel 0xffff00ff matches it and
// becomes transparent even though its alpha is full.
constexpr float kMagenta[3] = {1.0f, 0.0f, 1.0f};

// Builds a surface holding one pixel value everywhere; the whole area is locked, written row by
// row and unlocked again before the surface is returned for conversion.
engine::Ref<EngineSurface> makeCursorSurface(int width, int height, uint32_t pixel) {
    engine::Ref<EngineSurface> surface(new EngineSurface());
    surface->resize(width, height);
    surface->fill(engine::Color());
    dxdriver::LockedArea* area = surface->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            area->row(y)[x] = pixel;
        }
    }
    surface->unlock();
    return surface;
}

// Each call takes and releases its own lock, so the pixel is written back before the next
// conversion reads the surface.
void setPixel(EngineSurface& surface, int x, int y, uint32_t pixel) {
    surface.lockAll()->row(y)[x] = pixel;
    surface.unlock();
}

// The cursor arrays are row-major with kCursorSize entries a row, so (x, y) sits at y *
// kCursorSize + x.
bool opaqueAt(const CursorImage& image, int x, int y) {
    return !image.transparent[static_cast<size_t>(y) * plat::kCursorSize + static_cast<size_t>(x)];
}

uint32_t cursorPixelAt(const CursorImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * plat::kCursorSize + static_cast<size_t>(x)];
}

TEST(CursorImageTest, VisiblePixelsOfTheTopLeftCornerBecomeOpaque) {
    engine::Ref<EngineSurface> small = makeCursorSurface(3, 2, 0xff102030u);
    setPixel(*small, 1, 0, 0x00102030u); // alpha 0: transparent
    // Stored 0x01408060 comes back as 0xff408060: only the alpha byte is replaced, with full
    // opacity.
    setPixel(*small, 2, 0, 0x01408060u); // any alpha at all: opaque, colour as stored
    setPixel(*small, 0, 1, 0xffff00ffu); // the key colour: transparent though opaque
    std::optional<CursorImage> image = CursorImage::fromSurface(small.get(), kMagenta);
    ASSERT_TRUE(image);
    EXPECT_EQ(cursorPixelAt(*image, 0, 0), 0xff102030u);
    EXPECT_FALSE(opaqueAt(*image, 1, 0));
    EXPECT_EQ(cursorPixelAt(*image, 1, 0), 0u);
    EXPECT_EQ(cursorPixelAt(*image, 2, 0), 0xff408060u);
    EXPECT_FALSE(opaqueAt(*image, 0, 1));
    EXPECT_TRUE(opaqueAt(*image, 1, 1));
    int opaque = 0;
    for (int y = 0; y < plat::kCursorSize; ++y) {
        for (int x = 0; x < plat::kCursorSize; ++x) {
            opaque += opaqueAt(*image, x, y);
            EXPECT_EQ(cursorPixelAt(*image, x, y) == 0, !opaqueAt(*image, x, y));
        }
    }
    // The 3 x 2 surface has six pixels, and (1, 0) and (0, 1) are transparent, leaving four.
    EXPECT_EQ(opaque, 4); // (0,0), (2,0), (1,1), (2,1): the rest of the cursor shows the screen

    // The pixels in column 32 and row 32 lie outside the 32 x 32 corner that is read, so only (31,
    // 31) turns opaque.
    engine::Ref<EngineSurface> large = makeCursorSurface(40, 36, 0x00000000u);
    setPixel(*large, 31, 31, 0xff0000ffu);
    setPixel(*large, 32, 0, 0xff00ff00u);
    setPixel(*large, 0, 32, 0xff00ff00u);
    image = CursorImage::fromSurface(large.get(), kMagenta);
    ASSERT_TRUE(image);
    EXPECT_EQ(cursorPixelAt(*image, 31, 31), 0xff0000ffu);
    EXPECT_EQ(std::count(image->transparent.begin(), image->transparent.end(), false), 1);
}

TEST(CursorImageTest, HotSpotIsTheOriginTruncatedIntoTheCursor) {
    engine::Ref<EngineSurface> surface = makeCursorSurface(64, 64, 0xff000000u);
    struct Case {
        float x;
        float y;
        int hotX;
        int hotY;
    };
    const Case cases[] = {
        {5.9f, 3.2f, 5, 3}, {-4.5f, 100.0f, 0, 31}, {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0, 31}};
    for (const Case& c : cases) {
        surface->setOrigin(c.x, c.y);
        const std::optional<CursorImage> image = CursorImage::fromSurface(surface.get(), kMagenta);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->hotSpotX, c.hotX) << c.x;
        EXPECT_EQ(image->hotSpotY, c.hotY) << c.y;
    }
}

TEST(CursorImageTest, OnlySurfacesInMemoryMakeCursors) {
    // A surface that is not an EngineSurface gives no image at all.
    engine::Ref<testsupport::MemorySurface> elsewhere(new testsupport::MemorySurface(8, 8));
    EXPECT_FALSE(CursorImage::fromSurface(elsewhere.get(), kMagenta));
}

} // namespace
