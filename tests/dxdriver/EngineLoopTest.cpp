// The main loop's pacing on the fake clock, the frame tick's dt and frame numbers, the timing rings, and the
// minimised window that ticks no frames but keeps the sound fed.
#include "dxdriver/EngineImpl.h"
#include "tests/dxdriver/EngineRunFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <thread>
#include <vector>

namespace dxdrivertest {
namespace {

using dxdriver::EngineImpl;
using PaceStep = EngineImpl::PaceStep;

struct PaceCase {
    int64_t now;
    int64_t next;
    PaceStep step;
    int waitMs;
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << "now " << c.now << ", next " << c.next;
}

class PaceStepTest : public testing::TestWithParam<PaceCase> {};

TEST_P(PaceStepTest, WaitsForEventsWhileMoreThanTwoMillisecondsAreLeftAndSleepsThroughTheLast) {
    EXPECT_EQ(EngineImpl::paceStep(GetParam().now, GetParam().next), GetParam().step);
    EXPECT_EQ(EngineImpl::waitMs(GetParam().now, GetParam().next), GetParam().waitMs);
}

// One millisecond is 65 ticks. The wait leaves a millisecond or two for the sleep to the frame's time.
INSTANTIATE_TEST_SUITE_P(
    Table, PaceStepTest,
    testing::Values(PaceCase{1000, 1000, PaceStep::Tick, 0}, PaceCase{2000, 1000, PaceStep::Tick, 0},
                    PaceCase{1000, 1032, PaceStep::Finish, 0}, PaceCase{1000, 1130, PaceStep::Finish, 1},
                    PaceCase{1000, 1131, PaceStep::Wait, 1}, PaceCase{1000, 1195, PaceStep::Wait, 2},
                    PaceCase{0, 1092, PaceStep::Wait, 15}, PaceCase{-5, 200, PaceStep::Wait, 2}));

class LoopTest : public RunFixture {
protected:
    const engine::TimingRing& ring(int index) { return *engine.getTimingRing(index); }
    int64_t newest(int index) { return ring(index).getSample(ring(index).size() - 1); }
};

TEST_F(LoopTest, At60FramesASecondFramesAre1092TicksApartAndTheLoopSleepsInOneWaitForEvents) {
    int waits = 0;
    int lastTimeout = 0;
    onFrame = [&](const engine::UpdateContext& context) {
        waits = window->waitCalls();
        lastTimeout = window->lastWaitTimeout();
        if (context.frameNumber == 20) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(frames.size(), 21u);
    // Ring 5 holds the intervals; a frame starts at its time, give or take the clock's readings.
    for (int i = 60 - 19; i < 60; ++i) {
        EXPECT_GE(ring(5).getSample(i), 1092);
        EXPECT_LE(ring(5).getSample(i), 1092 + 8);
    }
    // One wait for the window's events a frame, of the 16 whole milliseconds left less one, and no sleeps of
    // a millisecond at a time.
    EXPECT_EQ(waits, 20);
    EXPECT_EQ(lastTimeout, 15);
    EXPECT_EQ(clock->sleepCalls(), 0u);
}

TEST_F(LoopTest, SleepsThatEndLateDoNotSlowTheRateButAStallIsNotMadeUpFor) {
    // Every sleep ends 40 ticks late; frame 20 takes two whole intervals.
    clock->overshoot = 40;
    std::vector<int64_t> starts;
    onFrame = [&](const engine::UpdateContext& context) {
        starts.push_back(engine.getTicks());
        if (context.frameNumber == 20) {
            clock->advance(2 * 1092);
        } else if (context.frameNumber == 40) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(starts.size(), 41u);
    // Late by about the same each frame, the frames keep 1092 ticks apart on average (to a reading or two),
    // where starting each interval from a late start would stretch it by the lateness.
    EXPECT_NEAR(static_cast<double>(starts[19] - starts[1]) / 18.0, 1092.0, 3.0);
    EXPECT_NEAR(static_cast<double>(starts[40] - starts[22]) / 18.0, 1092.0, 3.0);
    // After the stall the next frame comes at once and the one after it a whole interval later: nothing is
    // made up for.
    EXPECT_LT(starts[21] - starts[20], 2 * 1092 + 100);
    EXPECT_GE(starts[22] - starts[21], 1092 - 3);
}

TEST_F(LoopTest, AnEventEndsTheWaitAndTheFrameStillComesOnTime) {
    plat::WindowEvent key;
    key.type = plat::WindowEventType::KeyDown;
    key.virtualKey = 'A';
    struct Keys : sigslot::HasSlots {
        void onKey(int code) { codes.push_back(code); }
        std::vector<int> codes;
    } keys;
    engine.keyDownSignal.connect(&keys, &Keys::onKey);
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 3) {
            // Taken by the first wait after this frame.
            window->queueEvent(key);
        } else if (context.frameNumber == 5) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keys.codes, std::vector<int>{'A'});
    for (int i = 60 - 4; i < 60; ++i) {
        EXPECT_GE(ring(5).getSample(i), 1092);
        EXPECT_LE(ring(5).getSample(i), 1092 + 8);
    }
}

TEST_F(LoopTest, AFrameAskedForFromAnotherThreadComesAtOnceAndPacingGoesOnFromIt) {
    std::thread asker;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            asker = std::thread([this] { engine.wakeForFrame(); });
            asker.join();
        } else if (context.frameNumber == 5) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(frames.size(), 6u);
    // Frame 3 came at once after frame 2; 4 and 5 a whole interval after the one before.
    EXPECT_LT(ring(5).getSample(57), 10);
    EXPECT_GE(ring(5).getSample(58), 1092);
    EXPECT_GE(ring(5).getSample(59), 1092);
}

TEST_F(LoopTest, WithoutATargetRateFramesFollowEachOtherWithoutSleeping) {
    app->onDescribe = [](engine::AppDescriptor& descriptor) { descriptor.targetFrameRate = 0; };
    quitAtFrame(20);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(clock->sleepCalls(), 0u);
    EXPECT_EQ(clock->sleepUntilCalls(), 0u);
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
    EXPECT_NE(runLog().find("targetFPS: 30\r\n"), std::string::npos);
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
