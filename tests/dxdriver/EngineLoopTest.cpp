// The main loop's pacing on the fake clock, the frame tick's dt and frame numbers, the timing rings, and the
// minimised window that ticks no frames but keeps the sound fed.
#include "dxdriver/EngineImpl.h"
#include "tests/dxdriver/EngineRunFixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace dxdrivertest {
namespace {

using dxdriver::EngineImpl;
using PaceStep = EngineImpl::PaceStep;

struct PaceCase {
    int64_t now;
    int64_t next;
    PaceStep step;
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << "now " << c.now << ", next " << c.next;
}

class PaceStepTest : public testing::TestWithParam<PaceCase> {};

TEST_P(PaceStepTest, SleepsOnlyWhileMoreThanAMillisecondIsLeft) {
    EXPECT_EQ(EngineImpl::paceStep(GetParam().now, GetParam().next), GetParam().step);
}

// One millisecond is 65 ticks.
INSTANTIATE_TEST_SUITE_P(Table, PaceStepTest,
                         testing::Values(PaceCase{1000, 1000, PaceStep::Tick}, PaceCase{2000, 1000, PaceStep::Tick},
                                         PaceCase{1000, 1032, PaceStep::Poll}, PaceCase{1000, 1065, PaceStep::Poll},
                                         PaceCase{1000, 1066, PaceStep::Sleep}, PaceCase{1000, 1131, PaceStep::Sleep},
                                         PaceCase{-5, 100, PaceStep::Sleep}));

class LoopTest : public RunFixture {
protected:
    const engine::TimingRing& ring(int index) { return *engine.getTimingRing(index); }
    int64_t newest(int index) { return ring(index).getSample(ring(index).size() - 1); }
};

TEST_F(LoopTest, At60FramesASecondFramesAre1092TicksApartAndTheWaitSleeps) {
    quitAtFrame(20);
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(frames.size(), 21u);
    // Ring 5 holds the intervals; a frame starts within the last millisecond's polls of its time.
    for (int i = 60 - 19; i < 60; ++i) {
        EXPECT_GE(ring(5).getSample(i), 1092);
        EXPECT_LE(ring(5).getSample(i), 1092 + 65);
    }
    // About (1092 - 65) / 65.5 sleeps of 1 ms per frame, and no more.
    EXPECT_GE(clock->sleptMs(), 15u * 20u);
    EXPECT_LE(clock->sleptMs(), 16u * 21u);
    EXPECT_EQ(clock->sleptMs(), clock->sleepCalls());
}

TEST_F(LoopTest, WithoutATargetRateFramesFollowEachOtherWithoutSleeping) {
    app->onDescribe = [](engine::AppDescriptor& descriptor) { descriptor.targetFrameRate = 0; };
    quitAtFrame(20);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(clock->sleepCalls(), 0u);
    EXPECT_LT(newest(5), 65);
}

TEST_F(LoopTest, AStallGivesTheNextUpdateAThirdOfASecondAtMost) {
    onFrame = [this](const engine::UpdateContext& context) {
        if (context.frameNumber == 3) {
            clock->advance(65535);
        } else if (context.frameNumber == 6) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(frames[0].frameNumber, 0u);
    EXPECT_FLOAT_EQ(frames[4].dt, 0.33f);
    EXPECT_NEAR(frames[5].dt, 1092.0f / 65535.0f, 70.0f / 65535.0f);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].frameNumber, i);
    }
}

class PacingSetUpTest : public LoopTest, public testing::WithParamInterface<int> {};

TEST_P(PacingSetUpTest, RingScalesFollowTheRefreshRate) {
    const int refresh = GetParam();
    app->onInit = [this, refresh](engine::Engine* e) {
        e->createDisplay(false);
        window->presenter()->setRefreshRate(refresh);
        // Setting the mode again asks the display's rate anew.
        e->setFullScreen(false);
    };
    quitAtFrame(1);
    EXPECT_EQ(run(), 0);
    const int64_t scale = refresh != 0 ? 1092 : 1;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ring(i).getFullScale(), scale) << "ring " << i;
    }
    EXPECT_EQ(ring(9).getFullScale(), 1);
    EXPECT_EQ(ring(10).getFullScale(), 1);
    // The first frame is measured from the pacing start, or from the clock's start without one.
    EXPECT_EQ(frames[0].frameNumber, 0u);
    EXPECT_LT(frames[0].dt, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Refresh, PacingSetUpTest, testing::Values(60, 0));

class TimingRingTest : public LoopTest, public testing::WithParamInterface<bool> {};

TEST_P(TimingRingTest, RingsHoldTheUpdateDrawAndPresentTimes) {
    const bool fullScreen = GetParam();
    app->onInit = [fullScreen](engine::Engine* e) { e->createDisplay(fullScreen); };
    onFrame = [this](const engine::UpdateContext& context) {
        clock->advance(100);
        if (context.frameNumber == 10) {
            engine.quit(0);
        }
    };
    onDrawFrame = [this](engine::DrawContext*) { clock->advance(200); };
    EXPECT_EQ(run(), 0);
    // A few ticks more than the work: each reading of the clock moves it by one.
    EXPECT_GE(newest(6), 100);
    EXPECT_LE(newest(6), 104);
    EXPECT_GE(newest(7), 200);
    EXPECT_LE(newest(7), 204);
    EXPECT_LE(newest(8), 4);
    EXPECT_EQ(newest(4), newest(6) + newest(7));
    EXPECT_GE(newest(5), 1092);
    EXPECT_EQ(newest(0), 0);
    EXPECT_EQ(newest(1), 0);
    EXPECT_EQ(newest(2), 0);
    if (fullScreen) {
        EXPECT_GE(newest(3), 1);
        EXPECT_LE(newest(3), 2);
    } else {
        EXPECT_EQ(newest(3), 0);
    }
    EXPECT_EQ(engine.getTimingRing(11), nullptr);
}

INSTANTIATE_TEST_SUITE_P(WindowedAndFullScreen, TimingRingTest, testing::Bool());

TEST_F(LoopTest, ANewTargetRatePacesFromTheNextFrameAndTheAverageFollows) {
    onFrame = [this](const engine::UpdateContext& context) {
        if (context.frameNumber == 0) {
            engine.setTargetFps(30);
        } else if (context.frameNumber == 61) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run("-log"), 0);
    EXPECT_GE(ring(5).getSample(0), 2184);
    EXPECT_NEAR(engine.getAverageFps(), 30.0f, 0.5f);
    EXPECT_NE(runLog().find("targetFPS: 30\n"), std::string::npos);
}

class MinimiseTest : public LoopTest, public testing::WithParamInterface<bool> {};

TEST_P(MinimiseTest, AMinimisedWindowTicksNoFramesButKeepsTheSoundFed) {
    const bool fullScreen = GetParam();
    app->onInit = [fullScreen](engine::Engine* e) { e->createDisplay(fullScreen); };
    bool displayUpWhileMinimised = true;
    onFrame = [this, fullScreen](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            window->minimize();
        } else if (context.frameNumber == 6) {
            // The restore brings the display back in the mode it had.
            EXPECT_TRUE(engine.getDisplay()->isUp());
            EXPECT_EQ(engine.isFullScreen(), fullScreen);
            EXPECT_EQ(window->presenter()->isFullScreen(), fullScreen);
            engine.quit(0);
        }
    };
    sound.onUpdate = [this, &displayUpWhileMinimised] {
        displayUpWhileMinimised = engine.getDisplay()->isUp();
        EXPECT_EQ(window->lastWaitTimeout(), 100);
        if (sound.updates.size() == 3) {
            EXPECT_EQ(frames.size(), 3u) << "a frame ticked while minimised";
            window->restore();
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(sound.updates, (std::vector<int>{100, 100, 100}));
    EXPECT_FALSE(displayUpWhileMinimised);
}

INSTANTIATE_TEST_SUITE_P(WindowedAndFullScreen, MinimiseTest, testing::Bool());

} // namespace
} // namespace dxdrivertest
