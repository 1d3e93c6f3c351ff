// The wave effect: its sine table, the phase that follows its clock, and the bounds on what layouts
// may ask of it.
#include "engine/WaveFx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// The default wave has a 20-entry table of non-negative values, rising from about 1280 to just
// below 2560, falling to 0 and rising again.
TEST(WaveFxTest, TableHoldsOnePeriodShiftedToTheRight) {
    engine::WaveFx wave;
    EXPECT_EQ(wave.getType(), engine::BltFx::kTypeWave);
    // The float-rounded angle keeps the peak just below 2560 and the middle just below 1280.
    const std::vector<int32_t> expected = {1280, 1675, 2032, 2315, 2497, 2559, 2497, 2315, 2032, 1675,
                                           1279, 884,  527,  244,  62,   0,    62,   244,  527,  884};
    ASSERT_EQ(wave.getTableLength(), 20);
    EXPECT_EQ(std::vector<int32_t>(wave.getTable(), wave.getTable() + 20), expected);
}

TEST(WaveFxTest, PhaseFollowsTheClockWithinOnePeriod) {
    engine::WaveFx wave;
    const struct {
        float dt;
        int phase;
    } steps[] = {{0.5f, 5}, {2.0f, 5}, {0.25f, 7}, {1.0f, 17}, {0.3f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& step : steps) {
        wave.update(step.dt);
        EXPECT_EQ(wave.getPhaseIndex(), step.phase) << step.dt;
    }
    // Period 1: 2.5 s leaves 0.5 s and half the table; landing on the period keeps it whole.
    engine::WaveFx one;
    one.setPeriod(1.0f);
    one.update(2.5f);
    EXPECT_FLOAT_EQ(one.getTime(), 0.5f);
    EXPECT_EQ(one.getPhaseIndex(), 10);
    one.update(0.5f);
    EXPECT_FLOAT_EQ(one.getTime(), 1.0f);
    EXPECT_EQ(one.getPhaseIndex(), 20);
}

TEST(WaveFxTest, InputIsBounded) {
    struct Case {
        float period;
        int size;
        float amplitude;
        int tableLength;
        int maxEntry;
    };
    // The table length is clamped to between 1 and 1024, a NaN or negative amplitude gives an
    // all-zero table, and an amplitude of 2000 peaks at 511999, in the same ratio as 2559 for
    // amplitude 5.
    const Case cases[] = {
        {0.0f, 20, 5.0f, 20, 2559},
        {-2.0f, 0, -1.0f, 1, 0},
        {1.0f, -5, 5.0f, 1, 1280},
        {1.0f, 100000, 2000.0f, 1024, 511999},
        {std::numeric_limits<float>::quiet_NaN(), 10, std::numeric_limits<float>::quiet_NaN(), 10, 0},
        {std::numeric_limits<float>::infinity(), 10, 5.0f, 10, 2497},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " size " << c.size << " amplitude " << c.amplitude);
        engine::WaveFx wave;
        wave.setPeriod(c.period);
        wave.setAmplitude(c.amplitude);
        wave.setTableSize(c.size);
        wave.buildTable();
        ASSERT_EQ(wave.getTableLength(), c.tableLength);
        int32_t largest = 0;
        for (int i = 0; i < wave.getTableLength(); ++i) {
            EXPECT_GE(wave.getTable()[i], 0);
            largest = std::max(largest, wave.getTable()[i]);
        }
        EXPECT_EQ(largest, c.maxEntry);
        // Even a step of 1e30 s must keep the phase within 0 to the table length and the time a
        // number.
        for (const float dt : {0.5f, 3.0f, 1e30f}) {
            wave.update(dt);
            EXPECT_GE(wave.getPhaseIndex(), 0);
            EXPECT_LE(wave.getPhaseIndex(), wave.getTableLength());
            EXPECT_FALSE(std::isnan(wave.getTime()));
        }
        // A period that is zero, negative or NaN must keep the phase at 0 however far the clock
        // runs.
        if (!(c.period > 0.0f)) {
            EXPECT_EQ(wave.getPhaseIndex(), 0);
        }
    }
}

} // namespace
