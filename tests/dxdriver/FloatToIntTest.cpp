// The blitter's own floor and ceil against the library's, bit for bit, where a shortcut could
// differ: signed zeros, fractions either side of zero, the edge of exact conversion, the int range.
#include "dxdriver/FloatToInt.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(FloatToIntTest, FloorAndCeilMatchTheLibraryBitForBit) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Between 2^22 and 2^23, floats are 0.5 apart. So below23 is 8388607.5, the largest float that
    // still has a fraction, and below23 - 0.5 is the whole number just under it.
    const float below23 = std::nextafter(0x1p23f, 0.0f);
    // The cases 0x1p24f + 2, ±3e9 and ±1e30 are whole numbers far past exact int steps or the int
    // range, and ±inf and the denormals test the extremes.
    const float cases[] = {0.0f,
                           -0.0f,
                           0.25f,
                           -0.25f,
                           0.5f,
                           -0.5f,
                           1.0f,
                           -1.0f,
                           1.5f,
                           -1.5f,
                           2.9999998f,
                           -2.9999998f,
                           below23 - 0.5f,
                           -(below23 - 0.5f),
                           below23,
                           -below23,
                           0x1p23f,
                           -0x1p23f,
                           0x1p24f + 2,
                           3e9f,
                           -3e9f,
                           1e30f,
                           -1e30f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min()};
    for (const float v : cases) {
        // Comparing bits tells -0.0 apart from 0.0. For example, ceil(-0.25) must come out as
        // -0.0, not +0.0.
        EXPECT_EQ(std::bit_cast<uint32_t>(dxdriver::floorExact(v)), std::bit_cast<uint32_t>(std::floor(v))) << v;
        EXPECT_EQ(std::bit_cast<uint32_t>(dxdriver::ceilExact(v)), std::bit_cast<uint32_t>(std::ceil(v))) << v;
    }
    // A NaN result is checked only with isnan, not by its bits.
    EXPECT_TRUE(std::isnan(dxdriver::floorExact(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(dxdriver::ceilExact(std::numeric_limits<float>::quiet_NaN())));
    // A value far below the int range comes out as the negated limit.
    EXPECT_EQ(dxdriver::floorToInt(-3e10f), -dxdriver::truncToInt(dxdriver::kIntLimit));
    // At the int level, the -0.0 that ceil gives for -0.5 becomes a plain 0.
    EXPECT_EQ(dxdriver::ceilToInt(-0.5f), 0);
}

} // namespace
