// Directions and path identifiers: wrapping, the invalid direction through copies and arithmetic,
// side loops, geometry, rotation with re-sorting, validity and side masks.
#include "data/Direction.h"
#include "data/PathId.h"
#include "engine/Random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// fromIndex reduces any int modulo six into 0..5, negatives included: -7 leaves remainder -1 and
// lands on 5, -32768 is 2 short of a multiple of six and lands on 4, and 32767 is one past a
// multiple and lands on 1.
TEST(DirectionTest, IndexesWrapIntoTheSixSides) {
    const struct {
        int index;
        int expected;
    } cases[] = {{0, 0}, {5, 5}, {-1, 5}, {6, 0}, {13, 1}, {-7, 5}, {-32768, 4}, {32767, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Direction::fromIndex(c.index).index(), c.expected) << c.index;
    }
    // wrapped always wraps, also the invalid constant.
    EXPECT_EQ(Direction::invalid().wrapped(), Direction::fromIndex(0));
    // The invalid direction carries index 6, one past the last side, so wrapping it lands on side
    // 0.
    EXPECT_EQ(Direction::invalid().wrapped().index(), 0);
}

TEST(DirectionTest, TheInvalidDirectionSurvivesCopiesAndSpoilsArithmetic) {
    const Direction invalid = Direction::invalid();
    const Direction copy(invalid);
    EXPECT_FALSE(copy.isValid());
    EXPECT_EQ(copy.index(), 6);
    EXPECT_EQ(copy, invalid);
    EXPECT_NE(copy, Direction::fromIndex(0));
    // Ordering puts the invalid direction before every side, and it is not less than itself, as a
    // strict ordering requires.
    EXPECT_FALSE(invalid < invalid);
    EXPECT_TRUE(invalid < Direction::fromIndex(0));
    EXPECT_FALSE(Direction::fromIndex(0) < invalid);
    EXPECT_TRUE(Direction::fromIndex(2) < Direction::fromIndex(3));

    Direction d = Direction::fromIndex(2);
    // Adding the invalid direction gives an invalid, no-wrap result instead of reducing 2 plus 6
    // back to side 2.
    d += invalid;
    EXPECT_FALSE(d.isValid());
    EXPECT_TRUE(d.noWrap());
    EXPECT_FALSE((Direction::fromIndex(1) - invalid).isValid());
    EXPECT_FALSE(invalid.opposite().isValid());

    const struct {
        int a;
        int b;
        int sum;
        int difference;
    } cases[] = {{1, 3, 4, 4}, {4, 5, 3, 5}, {0, 0, 0, 0}, {5, 1, 0, 4}};
    // Sums and differences wrap modulo six: 4 + 5 = 9 gives 3, 5 + 1 = 6 gives 0, 1 - 3 = -2 gives
    // 4, and 4 - 5 = -1 gives 5.
    for (const auto& c : cases) {
        Direction sum = Direction::fromIndex(c.a);
        sum += Direction::fromIndex(c.b);
        EXPECT_EQ(sum.index(), c.sum) << c.a << "+" << c.b;
        EXPECT_EQ((Direction::fromIndex(c.a) - Direction::fromIndex(c.b)).index(), c.difference) << c.a << "-" << c.b;
    }
    // The opposite side lies three sides away: 4 + 3 = 7 wraps to 1, and 1 + 3 gives 4.
    EXPECT_EQ(Direction::fromIndex(4).opposite().index(), 1);
    EXPECT_EQ(Direction::fromIndex(1).opposite().index(), 4);
}

TEST(DirectionTest, StepsWrapUnlessASideLoopRunsPastTheLastSide) {
    Direction wrapping = Direction::fromIndex(5);
    // A direction made by fromIndex wraps when stepped past either end, so 5 steps forward to 0
    // and back again to 5.
    EXPECT_EQ((++wrapping).index(), 0);
    EXPECT_EQ((--wrapping).index(), 5);

    std::vector<int> visited;
    // A direction from sideLoopStart becomes the invalid direction after side 5 instead of
    // wrapping, so isValid ends the loop after each side has been seen once.
    for (Direction d = Direction::sideLoopStart(); d.isValid(); ++d) {
        visited.push_back(d.index());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Six steps from the start run past side 5 and give exactly the invalid constant.
    Direction last = Direction::sideLoopStart();
    for (int i = 0; i < 6; ++i) {
        ++last;
    }
    EXPECT_EQ(last, Direction::invalid());
}

TEST(DirectionTest, VectorsPointClockwiseFromUpOnTheScreen) {
    const struct {
        int index;
        float x;
        float y;
    } cases[] = {{0, 0.0f, -1.0f}, {1, 0.8660254f, -0.5f}, {2, 0.8660254f, 0.5f},
                 {3, 0.0f, 1.0f},  {4, -0.8660254f, 0.5f}, {5, -0.8660254f, -0.5f}};
    // Index 0 points up with y negative, because screen y grows downward, and each later side
    // turns 60 degrees clockwise; 0.8660254 is the sine of 60 degrees.
    for (const auto& c : cases) {
        const auto v = Direction::fromIndex(c.index).toVector();
        EXPECT_NEAR(v.x, c.x, 1e-6f) << c.index;
        EXPECT_NEAR(v.y, c.y, 1e-6f) << c.index;
    }
    // The invalid direction has no vector and gives zero on both axes.
    const auto none = Direction::invalid().toVector();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST(DirectionTest, RandomDirectionsComeFromTheSeededStream) {
    // Seeding the engine's global generator with 77 and then replaying a separate stream from the
    // same seed must give the same draws, so each randomDirection takes one draw of that stream
    // modulo six.
    engine::srand(77);
    std::vector<int> drawn;
    for (int i = 0; i < 12; ++i) {
        drawn.push_back(randomDirection().index());
    }
    engine::RandomStream replay(77);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(drawn[i], replay.next() % 6);
    }
}

TEST(PathIdTest, RotationTurnsEveryDigitAndSortsThem) {
    const struct {
        const char* id;
        int delta;
        const char* expected;
    } cases[] = {{"025", 1, "013"},       {"025", 5, "145"}, {"025", -1, "145"}, {"03", 1, "14"},
                 {"45", 2, "01"},         {"", 3, ""},       {"025", 6, "145"},  {"30", 0, "03"},
                 {"012345", 1, "012345"}, {"14", -1, "03"},  {"7", 0, "1"},      {"invalid", 2, "invalid"},
                 {"0a", 1, "0a"}};
    for (const auto& c : cases) {
        PathId id(c.id);
        // fromIndex would wrap 6 to 0, so a delta of 6 in the table selects the invalid direction;
        // the table expects it to turn "025" the same way a delta of 5 does.
        const Direction delta = c.delta == 6 ? Direction::invalid() : Direction::fromIndex(c.delta);
        // Each digit moves by delta modulo six and the digits are then re-sorted: "025" by 1 gives
        // 1, 3, and 6 wrapping to 0, read as "013"; "7" by 0 wraps to "1"; text that is not all
        // digits stays as it is.
        id.rotate(delta);
        EXPECT_EQ(id.getDigits(), c.expected) << c.id << " by " << c.delta;
    }
}

TEST(PathIdTest, ValidityMasksAndRemovedSides) {
    const struct {
        const char* id;
        bool valid;
    } cases[] = {{"", true},         {"03", true},  {"012345", true},   {"999", true},
                 {"invalid", false}, {"0a", false}, {"0123450", false}, {"-1", false}};
    for (const auto& c : cases) {
        // Validity accepts any digits, repeated nines included, but rejects a sign, a letter or
        // seven characters; hasDistinctSides below is the stricter check.
        EXPECT_EQ(PathId(c.id).isValid(), c.valid) << c.id;
    }
    // What content may write: sides 0 to 5, none twice.
    for (const char* good : {"", "0", "135", "012345", "50"}) {
        EXPECT_TRUE(PathId(good).hasDistinctSides()) << good;
    }
    for (const char* bad : {"6", "00", "0123455", "invalid", "0a", "9"}) {
        EXPECT_FALSE(PathId(bad).hasDistinctSides()) << bad;
    }
    EXPECT_FALSE(PathId::makeInvalid().isValid());
    EXPECT_EQ(PathId::makeInvalid().getDigits(), "invalid");

    PathId id("024");
    // A new identifier has no mask computed yet; reading the mask computes it, so the copy taken
    // afterwards is not stale, while removeSide makes the mask stale again.
    EXPECT_TRUE(id.isMaskStale());
    // Bit n is set for side n: "024" gives 1 + 4 + 16 = 21, and without side 2 it is 1 + 16 = 17.
    EXPECT_EQ(id.getSideMask(), 21u);
    const PathId copied = id.copy();
    EXPECT_FALSE(copied.isMaskStale());
    id.removeSide(Direction::fromIndex(2));
    EXPECT_TRUE(id.isMaskStale());
    EXPECT_EQ(id.getSideMask(), 17u);
    EXPECT_EQ(id.getDigits(), "04");
    id.removeSide(Direction::invalid());
    EXPECT_EQ(id.getDigits(), "04");
    PathId twice("0330");
    // Every occurrence of the side is removed, so "0330" keeps only its two zeros.
    twice.removeSide(Direction::fromIndex(3));
    EXPECT_EQ(twice.getDigits(), "00");
}

// Turning a shape by k turns its side mask by k bits within six.
TEST(PathIdTest, RotatingAnIdentifierRotatesItsSideMask) {
    // Rotates the low six bits left by k: for sides 0 and 5 (mask 33) with k 1, 66 | 1 masked to
    // six bits is 3, which is sides 0 and 1; for k 0 the right shift by six clears any mask below
    // 64.
    const auto rotl6 = [](uint32_t mask, int k) { return ((mask << k) | (mask >> (6 - k))) & 0x3fu; };
    // Covers all 64 subsets of the sides, each written as sorted digits.
    for (uint32_t mask = 0; mask < 64; ++mask) {
        std::string digits;
        for (int side = 0; side < 6; ++side) {
            if (mask & (1u << side)) {
                digits += static_cast<char>('0' + side);
            }
        }
        for (int k = 0; k < 6; ++k) {
            PathId id(digits);
            id.rotate(Direction::fromIndex(k));
            EXPECT_EQ(id.getSideMask(), rotl6(mask, k)) << digits << " by " << k;
            // Rotation must leave the digits sorted whichever sides wrap past 5.
            EXPECT_TRUE(std::is_sorted(id.getDigits().begin(), id.getDigits().end()));
        }
    }
}

} // namespace
