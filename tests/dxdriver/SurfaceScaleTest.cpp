// Scaling a memory surface in place: the new size, the resampled pixels and the scaled origin.
#include "dxdriver/EngineSurface.h"
#include "engine/Ref.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using dxdriver::EngineSurface;

// Fills columns x < width / 2 with one pixel value and the rest with another, so for width 6
// columns 0 to 2 are 0xff0000ff and 3 to 5 are 0xffff0000. The name "door" is what scaledCopy
// later extends.
engine::Ref<EngineSurface> twoColours(int width, int height) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    // The area is copied by value, so its rows stay readable through the copy while every pixel is
    // written.
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            area.row(y)[x] = x < width / 2 ? 0xff0000ffu : 0xffff0000u;
        }
    }
    s->unlock();
    s->setName("door");
    return s;
}

// Returns the pixels row by row from top to bottom, area.width values per row, so pixel (x, y)
// sits at index y * width + x.
std::vector<uint32_t> pixels(EngineSurface& s) {
    const dxdriver::LockedArea area = *s.lockAll();
    std::vector<uint32_t> all;
    for (int y = 0; y < area.height; ++y) {
        all.insert(all.end(), area.row(y), area.row(y) + area.width);
    }
    return all;
}

TEST(SurfaceScaleTest, ScaleResizesAndResamples) {
    engine::Ref<EngineSurface> surface = twoColours(6, 4);
    // One factor scales both sides: 6 x 4 becomes 12 x 8.
    surface->scale(2.0f);
    ASSERT_EQ(surface->getWidth(), 12);
    ASSERT_EQ(surface->getHeight(), 8);
    // Drawn smoothed over transparent black: opaque everywhere, pure at both ends of each row,
    // mixed only around the seam.
    const std::vector<uint32_t> all = pixels(*surface);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(all[y * 12], 0xff0000ffu);
        EXPECT_EQ(all[y * 12 + 11], 0xffff0000u);
        for (int x = 0; x < 12; ++x) {
            // The top byte is alpha, so every resampled pixel must stay fully opaque.
            EXPECT_EQ(all[y * 12 + x] >> 24, 0xffu);
        }
    }

    // A negative factor scales by its size; the size is truncated.
    engine::Ref<EngineSurface> mirrored = twoColours(6, 4);
    // With -2 across and 2 down, the pixels match the plain 2x result exactly, not a left-right
    // flip of it.
    mirrored->scale(-2.0f, 2.0f);
    EXPECT_EQ(pixels(*mirrored), all);
    engine::Ref<EngineSurface> small = twoColours(5, 5);
    // 5 * 0.5 = 2.5 is truncated to 2 on each side.
    small->scale(0.5f);
    EXPECT_EQ(small->getWidth(), 2);
    EXPECT_EQ(small->getHeight(), 2);
}

TEST(SurfaceScaleTest, OriginScalesWithTheSize) {
    engine::Ref<EngineSurface> surface = twoColours(5, 5);
    surface->setOrigin(4.0f, 4.0f);
    surface->scale(0.5f);
    // The origin scales by the ratio of the truncated size to the old one, not by the factor: 2 /
    // 5 = 0.4, and 4 * 0.4 = 1.6 rather than 2.
    EXPECT_FLOAT_EQ(surface->getOrigin()[0], 1.6f);
    EXPECT_FLOAT_EQ(surface->getOrigin()[1], 1.6f);
}

TEST(SurfaceScaleTest, ScaledCopiesLeaveTheOriginalAlone) {
    engine::Ref<EngineSurface> surface = twoColours(4, 2);
    const std::vector<uint32_t> before = pixels(*surface);
    // scaledCopy returns a base-class pointer. The copy's name gets both factors with two
    // decimals, as the next checks show.
    engine::Ref<EngineSurface> copy(static_cast<EngineSurface*>(surface->scaledCopy(2.0f, 3.0f)));
    EXPECT_EQ(copy->getWidth(), 8);
    EXPECT_EQ(copy->getHeight(), 6);
    EXPECT_EQ(copy->getName(), "door(2.00,3.00)");
    EXPECT_EQ(pixels(*surface), before);
}

} // namespace
