// The wave effect: its sine table and the phase that follows its clock.
#include "engine/WaveFx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(WaveFxTest, TableHoldsOnePeriodShiftedToTheRight) {
    engine::WaveFx wave;
    EXPECT_EQ(wave.getType(), engine::BltFx::kTypeWave);
    ASSERT_EQ(wave.getTableLength(), 20);
    EXPECT_EQ(wave.getTable()[0], 1280); // sin 0: the middle, 5 pixels of 256ths
    EXPECT_EQ(wave.getTable()[5], 2560); // a quarter turn: the full amplitude twice
    EXPECT_EQ(wave.getTable()[15], 0);   // three quarters: no shift
    EXPECT_EQ(wave.getTable()[1], static_cast<int>((std::sin(2.0 * 3.14159265358979323846 / 20) + 1.0) * 1280.0));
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
}

} // namespace
