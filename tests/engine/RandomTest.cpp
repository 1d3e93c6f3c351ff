// The engine's random source: range, replay after seeding, and one stream per thread.
#include "engine/Random.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Draws count values on the calling thread, one after another.
std::vector<int> draw(int count) {
    std::vector<int> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        values.push_back(engine::rand());
    }
    return values;
}

TEST(RandomTest, StaysInRangeAndReachesBothEnds) {
    engine::srand(7);
    bool sawLow = false, sawHigh = false;
    // 2^20 draws check every value against the bounds 0 and kRandMax, and look for values within
    // 16 of each end.
    for (int i = 0; i < 1 << 20; ++i) {
        const int value = engine::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, engine::kRandMax);
        sawLow |= value < 16;
        sawHigh |= value > engine::kRandMax - 16;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

TEST(RandomTest, SeedingReplaysTheSequence) {
    engine::srand(1234);
    const std::vector<int> first = draw(100);
    engine::srand(1234);
    EXPECT_EQ(draw(100), first);
    engine::srand(1235);
    // A seed that differs by one must give a different run of 100 values.
    EXPECT_NE(draw(100), first);
}

TEST(RandomTest, KnownSequenceForSeedOne) {
    // The classic generator's first values for seed 1; saved games and replays depend on them.
    engine::RandomStream stream(1);
    EXPECT_EQ(stream.next(), 41);
    EXPECT_EQ(stream.next(), 18467);
    EXPECT_EQ(stream.next(), 6334);
}

TEST(RandomTest, AnotherThreadDoesNotDisturbThisThreadsSequence) {
    engine::srand(99);
    const std::vector<int> expected = draw(50);

    engine::srand(99);
    std::vector<int> got = draw(25);
    // join makes the other thread finish its 1000 draws before this thread takes its next 25.
    std::thread([] { draw(1000); }).join();
    const std::vector<int> rest = draw(25);
    got.insert(got.end(), rest.begin(), rest.end());
    // The joined halves match an uninterrupted run of 50, which shows that the other thread's
    // draws did not advance this thread's sequence.
    EXPECT_EQ(got, expected);
}

} // namespace
