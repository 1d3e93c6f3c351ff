// The debug HUD: its display modes as Ctrl+F1 steps them, and its six lines from the engine's frame
// rate and timing rings; the timing graph beside it.
#include "game/shell/DebugHud.h"

#include "engine/Container.h"
#include "engine/UpdateContext.h"
#include "game/shell/TimingGraph.h"
#include "tests/game/shell/DebugTestEngine.h"
#include "tools/Graph.h"
#include "tools/RectangleItem.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

bool shown(engine::Component* component) {
    return (component->suppressedFlags & engine::kFlagVisible) == 0;
}

bool updated(engine::Component* component) {
    return (component->getOwnFlags() & engine::kFlagNeedsUpdate) != 0;
}

class DebugHudTest : public testing::Test {
protected:
    // The recent frame rates are static and shared by every HUD, so each test starts and ends with
    // an empty history. Without this, the averages checked below would carry frames left over from
    // earlier tests.
    DebugHudTest() { DebugHud::clearRecentFrameRates(); }
    ~DebugHudTest() override { DebugHud::clearRecentFrameRates(); }

    // Runs one update with a 60 Hz step. The averaging test counts one history entry for each call
    // made while the HUD is on.
    void frame(DebugHud& hud) {
        engine::UpdateContext ctx;
        ctx.dt = 1.0f / 60.0f;
        hud.update(&ctx);
    }

    std::string line(DebugHud& hud, DebugHud::Line which) { return hud.getLine(which)->getString(); }

    // Built with the fixture and so before any HUD. The graph's series are expected to point into
    // these rings.
    DebugTestEngine m_engine;
};

TEST_F(DebugHudTest, BuiltHiddenOutOfTheUpdatePassWithItsGraphOverTheTimingRings) {
    const Ref<DebugHud> hud(new DebugHud("res/fonts/debug.xml"));
    EXPECT_EQ(hud->getDisplayMode(), 0);
    EXPECT_FALSE(shown(hud.get()));
    EXPECT_FALSE(shown(hud->getPerfGroup()));
    EXPECT_FALSE(shown(hud->getGraphGroup()));
    EXPECT_FALSE(updated(hud.get()));
    EXPECT_FALSE(hud->isInteractive());
    EXPECT_EQ(hud->getGraphGroup()->getPosition(), (engine::Vector2<float>(0.0f, 200.0f)));

    // The update, draw and present rings stacked first, then the others.
    const std::vector<Graph::Series>& series = hud->getGraph()->getSeries();
    // These are ring indices in stacking order. Indices 6 and 7 are the rings that the Update and
    // Draw lines read in the next test. The first six series have kind 1 and the last four have
    // kind 0.
    const int rings[] = {6, 7, 8, 0, 1, 3, 5, 4, 10, 9};
    const int kinds[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    ASSERT_EQ(series.size(), 10u);
    for (size_t i = 0; i < series.size(); ++i) {
        EXPECT_EQ(series[i].source, &m_engine.rings[static_cast<size_t>(rings[i])]) << i;
        EXPECT_EQ(series[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(series[0].color.b, 1.0f);
    EXPECT_EQ(series[2].color.r, 1.0f);
}

TEST_F(DebugHudTest, CyclingGoesOffTextsTextsAndGraphOffAndAgain) {
    const Ref<DebugHud> hud(new DebugHud("res/fonts/debug.xml"));
    struct Step {
        int mode;
        bool result;
        bool texts;
        bool graph;
    };
    const Step steps[] = {
        {1, false, true, false}, {3, true, true, true}, {0, false, false, false},
        {1, false, true, false}, {3, true, true, true}, {0, false, false, false},
    };
    // Runs two full rounds. Mode 2 is never reached from 0, and cycle returns true only on the
    // step into mode 3.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        EXPECT_EQ(hud->cycle(), step.result) << i;
        EXPECT_EQ(hud->getDisplayMode(), step.mode) << i;
        EXPECT_EQ(shown(hud.get()), step.texts) << i;
        EXPECT_EQ(shown(hud->getPerfGroup()), step.texts) << i;
        // The texts, the perf group and the update flag switch together from mode 1 on. The graph
        // group shows only in mode 3.
        EXPECT_EQ(updated(hud.get()), step.texts) << i;
        EXPECT_EQ(shown(hud->getGraphGroup()), step.graph) << i;
    }
}

TEST_F(DebugHudTest, TheLinesComeFromTheFrameRateAndTheMeansOfTheUpdateDrawAndPresentRings) {
    // 1311 ticks are 20.0 ms at 65535 ticks a second.
    for (int i = 0; i < 60; ++i) {
        // Sixty pushes fill the 60-sample ring, so the mean is exactly 1311.
        m_engine.rings[6].push(1311);
    }
    // 30 samples of 131: the sum 3930 over 60 samples is 65 whole ticks, 0.99 ms (not 65.5 ticks, 1.00 ms).
    for (int i = 0; i < 30; ++i) {
        m_engine.rings[7].push(131);
    }
    // Set before the HUD is built. Only one frame is recorded in this test.
    m_engine.averageFps = 60.0f;
    const Ref<DebugHud> hud(new DebugHud("res/fonts/debug.xml"));
    hud->cycle();
    frame(*hud);
    EXPECT_EQ(line(*hud, DebugHud::kFps), "FPS: 60.00");
    // One frame of twenty: the average reads a twentieth of the rate.
    EXPECT_EQ(line(*hud, DebugHud::kAverageFps), "Avg FPS: 3.00");
    // The frame time is 1000 divided by the HUD's own average, not the engine's rate: 1000 / 3.00
    // gives 333.33 ms.
    EXPECT_EQ(line(*hud, DebugHud::kFrameTime), "Frame Time: 333.33ms");
    EXPECT_EQ(line(*hud, DebugHud::kUpdateTime), "Update Time: 20.00ms");
    EXPECT_EQ(line(*hud, DebugHud::kDrawTime), "Draw Time: 0.99ms");
    // Ring 8 received no samples, so its mean reads 0.
    EXPECT_EQ(line(*hud, DebugHud::kPresentTime), "Present Time: 0.00ms");
}

TEST_F(DebugHudTest, TheAverageClimbsOverTwentyFramesAndKeepsOnlyTheLastTwenty) {
    const Ref<DebugHud> hud(new DebugHud("res/fonts/debug.xml"));
    hud->cycle();
    m_engine.averageFps = 60.0f;
    const struct {
        int frames;
        float fps;
        const char* average;
        const char* frameTime;
    } steps[] = {
        {9, 60.0f, "Avg FPS: 30.00", "Frame Time: 33.33ms"},
        {10, 60.0f, "Avg FPS: 60.00", "Frame Time: 16.67ms"},
        {25, 60.0f, "Avg FPS: 60.00", "Frame Time: 16.67ms"},
        // Five frames at 30 push out five at 60.
        {5, 30.0f, "Avg FPS: 52.50", "Frame Time: 19.05ms"},
    };
    // This first frame makes the history one 60. After the 9 frames of the first step there are 10
    // of 60 across 20 slots: 600 / 20 = 30.00, and 1000 / 30 = 33.33 ms.
    frame(*hud);
    // Ten more frames fill all twenty slots (60.00), and 25 more change nothing. In the last step
    // 15 × 60 + 5 × 30 = 1050, and 1050 / 20 = 52.50, which gives a frame time of 1000 / 52.50 =
    // 19.05 ms.
    for (const auto& step : steps) {
        m_engine.averageFps = step.fps;
        for (int i = 0; i < step.frames; ++i) {
            frame(*hud);
        }
        EXPECT_EQ(line(*hud, DebugHud::kAverageFps), step.average);
        EXPECT_EQ(line(*hud, DebugHud::kFrameTime), step.frameTime);
    }
}

TEST_F(DebugHudTest, WhileOffNothingIsWrittenAndTheFrameTimeNeverDividesByZero) {
    const Ref<DebugHud> hud(new DebugHud("res/fonts/debug.xml"));
    // The HUD is still in mode 0, so the update writes no text.
    frame(*hud);
    EXPECT_EQ(line(*hud, DebugHud::kFps), "");
    hud->cycle();
    m_engine.averageFps = 0.0f;
    frame(*hud);
    EXPECT_EQ(line(*hud, DebugHud::kAverageFps), "Avg FPS: 0.00");
    const std::string frameTime = line(*hud, DebugHud::kFrameTime);
    // rfind with position 0 is a starts-with check. The value only has to begin with 2 and hold no
    // "inf", so a zero average does not reach 1000 / 0.
    EXPECT_EQ(frameTime.rfind("Frame Time: 2", 0), 0u) << frameTime;
    EXPECT_EQ(frameTime.find("inf"), std::string::npos) << frameTime;
}

TEST(TimingGraphTest, ABlackPanelWithAnEmptyGraphAndRoomForTwentyEntries) {
    // The engine exists before the graph is built, as every HUD test also arranges.
    DebugTestEngine engine;
    const Ref<TimingGraph> graph(new TimingGraph());
    // There are exactly two children: the background at index 0 and the graph at index 1.
    ASSERT_EQ(graph->getChildCount(), 2);
    EXPECT_EQ(graph->getChild(0), graph->getBackground());
    EXPECT_EQ(graph->getChild(1), graph->getGraph());
    EXPECT_EQ(graph->getBackground()->getColor().r, 0.0f);
    EXPECT_EQ(graph->getBackground()->getOpacity(), 1.0f);
    EXPECT_TRUE(graph->getGraph()->getSeries().empty());
    EXPECT_TRUE(graph->getEntries().empty());
    // There are no entries yet, but room for at least twenty is already reserved.
    EXPECT_GE(graph->getEntries().capacity(), 20u);
}

} // namespace
} // namespace gametest
