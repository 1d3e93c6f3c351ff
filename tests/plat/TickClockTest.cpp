// Tests of the engine clock: the tick conversion, the fake's time and the real clock's order.
#include "plat/FakeTickClock.h"
#include "plat/MonotonicTickClock.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(TickClock, ConvertsNanosecondsToTicksExactly) {
    struct Case {
        std::uint64_t ns;
        std::uint64_t ticks;
    };
    constexpr std::uint64_t kHour = 3600ull * 1000000000ull;
    const Case cases[] = {
        {0, 0},
        {15258, 0}, // just under one tick (1e9 / 65535 = 15259.01 ns)
        {15260, 1},
        {1000000000, 65535},
        {1000000000 - 1, 65534},
        // Past 78 hours ns x 65535 overflows 64 bits; the answer must still be exact.
        {100 * kHour, 100ull * 3600 * 65535},
        {UINT64_MAX, 1208907372870555ull}, // floor((2^64 - 1) x 65535 / 10^9)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ticksFromNanoseconds(c.ns), c.ticks) << c.ns;
    }
}

TEST(TickClock, FakeMovesOnlyWhenToldAndSleepsWholeSeconds) {
    plat::FakeTickClock clock(100);
    EXPECT_EQ(clock.now(), 100u);
    EXPECT_EQ(clock.now(), 100u);
    clock.advance(5);
    EXPECT_EQ(clock.now(), 105u);

    // A thousand sleeps of 1 ms are one second, not 1000 x 65 ticks.
    for (int i = 0; i < 1000; ++i) {
        clock.sleepMs(1);
    }
    EXPECT_EQ(clock.now(), 105u + plat::kTicksPerSecond);
    EXPECT_EQ(clock.sleepCalls(), 1000u);
    EXPECT_EQ(clock.sleptMs(), 1000u);
}

TEST(TickClock, RealClockNeverRunsBackwardsOnAnyThread) {
    plat::MonotonicTickClock clock;
    const std::uint64_t start = clock.now();
    std::atomic<bool> backwards{false};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            std::uint64_t last = clock.now();
            for (int i = 0; i < 20000; ++i) {
                const std::uint64_t now = clock.now();
                if (now < last) {
                    backwards = true;
                }
                last = now;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(backwards);

    const std::uint64_t beforeSleep = clock.now();
    clock.sleepMs(2);
    EXPECT_GE(beforeSleep, start);
    // Two milliseconds are 131 ticks; only the order is asserted, not how long the sleep took.
    EXPECT_GT(clock.now(), beforeSleep);
}

} // namespace
