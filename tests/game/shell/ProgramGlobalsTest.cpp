// The program's constants.
#include "game/shell/ProgramGlobals.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

static_assert(globals::kDirectionCount == 6);
static_assert(globals::kDirection5.index() == 5);

TEST(ProgramGlobalsTest, DirectionsWrapAndAnglesRoundToSinglePrecision) {
    Direction d = globals::kDirection4;
    // Adding 4 and 3 gives 7, which wraps modulo six to direction 1.
    d += globals::kDirection3;
    EXPECT_EQ(d, globals::kDirection1);
    // Index 6, one past the last direction, reports itself not valid.
    EXPECT_FALSE(globals::kDirectionCountValue.isValid());
    EXPECT_EQ(globals::kDirectionCountValue.index(), 6);
    // Ninety degrees times the factor equals the float value of pi / 2 exactly.
    EXPECT_EQ(90.0f * globals::kDegreesToRadians, static_cast<float>(M_PI / 2));
    EXPECT_EQ(globals::kTwoPi, 6.2831855f);
    EXPECT_EQ(globals::kDegreesToRadians, 0.017453292f);
}

} // namespace
