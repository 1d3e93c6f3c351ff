// The weighted pick shared by cell rewards and random music.
#include "data/WeightedNameTable.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

namespace {

// Entries are added in the order given, so the running totals the tests check follow that order.
WeightedNameTable table(std::initializer_list<std::pair<const char*, float>> entries) {
    WeightedNameTable t;
    for (const auto& [name, weight] : entries) {
        t.add(name, weight);
    }
    return t;
}

TEST(WeightedNameTableTest, AddKeepsRunningTotals) {
    // A negative weight lowers the running total: 2, then 2+3=5, then 5-1=4. The total is the last
    // running total, not the largest one.
    const WeightedNameTable t = table({{"a", 2.0f}, {"b", 3.0f}, {"c", -1.0f}});
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t.entries()[0].cumulativeWeight, 2.0f);
    EXPECT_FLOAT_EQ(t.entries()[1].cumulativeWeight, 5.0f);
    EXPECT_FLOAT_EQ(t.entries()[2].cumulativeWeight, 4.0f);
    EXPECT_FLOAT_EQ(t.total(), 4.0f);
}

TEST(WeightedNameTableTest, PickTakesFirstEntryNotBelowTheDraw) {
    // Total 10 with running totals 2, 5, 10: the draw scales 0..32767 onto 0..10.
    const WeightedNameTable t = table({{"a", 2.0f}, {"b", 3.0f}, {"c", 5.0f}});
    // Each pair of draws sits on either side of a running total. 6553 scales to just under 2 and
    // stays with a, while 6554 scales just past 2 and moves to b. 16383 and 16384 straddle 5 in
    // the same way.
    const struct {
        int draw;
        const char* name;
    } cases[] = {{0, "a"}, {6553, "a"}, {6554, "b"}, {16383, "b"}, {16384, "c"}, {32767, "c"}};
    for (const auto& c : cases) {
        EXPECT_EQ(t.pickWith(c.draw), c.name) << "draw " << c.draw;
    }
}

TEST(WeightedNameTableTest, DegenerateTables) {
    EXPECT_EQ(WeightedNameTable().pick(), "");
    // A total of zero still yields the only entry, even for the highest draw.
    EXPECT_EQ(table({{"only", 0.0f}}).pickWith(32767), "only");
    // Negative weights leave running totals below every draw but 0: the last entry is taken.
    EXPECT_EQ(table({{"a", -1.0f}, {"b", -2.0f}}).pickWith(100), "b");
    WeightedNameTable copy = table({{"a", 1.0f}, {"b", 1.0f}});
    // Clearing one copy leaves the other with both of its entries.
    const WeightedNameTable original = copy;
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_FLOAT_EQ(copy.total(), 0.0f);
    EXPECT_EQ(original.size(), 2u);
}

TEST(WeightedNameTableTest, PickFollowsTheWeights) {
    // The fixed seed makes the count repeatable. With weights 1 and 9, about 100 of the 1000 picks
    // should be rare, and the bounds allow for spread.
    engine::srand(7);
    const WeightedNameTable t = table({{"rare", 1.0f}, {"common", 9.0f}});
    int rare = 0;
    for (int i = 0; i < 1000; ++i) {
        rare += t.pick() == "rare";
    }
    EXPECT_GT(rare, 50);
    EXPECT_LT(rare, 160);
}

} // namespace
