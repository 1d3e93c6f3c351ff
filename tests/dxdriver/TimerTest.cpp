// Tests of the engine clock on a fake tick clock: its rate, a millisecond's ticks, and the frame time's limits.
#include "dxdriver/Timer.h"

#include "plat/FakeTickClock.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

class EngineClockTest : public dxdrivertest::EngineImplFixture {};

using dxdriver::Timer;

TEST_F(EngineClockTest, TheClockCountsTicksAtItsRate) {
    EXPECT_EQ(engine.getTicksPerSecond(), 65535);
    EXPECT_EQ(Timer::kTicksPerMillisecond, 65);
    EXPECT_EQ(engine.getTicks(), 0);
    EXPECT_EQ(engine.getReservedTicks(), 0);

    auto clock = std::make_unique<plat::FakeTickClock>(1000);
    plat::FakeTickClock& fake = *clock;
    engine.startTimer(std::move(clock));
    EXPECT_EQ(engine.getTicks(), 1000);
    fake.advanceMs(1000);
    EXPECT_EQ(engine.getTicks(), 1000 + 65535);
    engine.getTimer()->sleepMs(1);
    EXPECT_EQ(engine.getTicks(), 1000 + 65535 + 65);
    engine.stopTimer();
    EXPECT_EQ(engine.getTicks(), 0);

    engine.startTimer();
    const int64_t first = engine.getTicks();
    EXPECT_GE(engine.getTicks(), first);
}

TEST(Timer, FrameTimeStaysWithinZeroAndALimit) {
    struct Case {
        int64_t start;
        int64_t lastStart;
        float seconds;
    };
    const Case cases[] = {
        {65535, 0, 0.33f},                                   // a frame that took a second
        {1092, 0, 1092.0f / 65535.0f},                       // one frame at 60 per second
        {100, 100, 0.0f},                                    // no time at all
        {0, 500, 0.0f},                                      // never backwards
        {std::numeric_limits<int64_t>::max() / 2, 0, 0.33f}, // far apart
        {21626, 0, 21626.0f / 65535.0f},                     // just below the limit
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Timer::frameSeconds(c.start, c.lastStart), c.seconds) << c.start << " - " << c.lastStart;
    }
}

} // namespace
