// The spinner on the level: it spins by itself step after step; a click pauses it for 5 s, the last 2 s of which it
// shakes harder and harder with its countdown sound; then it spins again. Once a path through it unlocks it stays
// still for good.
#include "game/board/CSpinnerCell.h"
#include "game/board/ICellPathSegment.h"
#include "tests/game/level/TricksterCellFixture.h"
#include "tools/ISceneObject.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

class SpinnerCellTest : public TricksterCellFixture {
protected:
    static float shakeOffset(CSpinnerCell& spinner) {
        const engine::Vector2<float> offset = spinner.getLayerObject(0)->getPosition();
        return std::sqrt(offset.x * offset.x + offset.y * offset.y);
    }
    static std::string pathOf(CSpinnerCell& spinner) {
        return spinner.getSegment() ? spinner.getSegment()->getPathId().getDigits() : "-";
    }
};

TEST_F(SpinnerCellTest, ItSpinsAClickPausesItFiveSecondsTheLastTwoShakingThenItSpinsAgain) {
    const engine::Ref<GameLevel> level = start("spinlevel");
    ASSERT_TRUE(level);
    auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
    ASSERT_NE(spinner, nullptr);
    beginStrip(60, 150, 6, 30.0f, 120.0f);
    // A new spinner turns at its first update, at "autorotatespeed", one step after the other.
    runFor(*level, 0.5f);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(spinner->getCurrentState()->isRotating());
    EXPECT_NE(pathOf(*spinner), "03");
    // Wait for the start of a step from "03": the click ends the continuous turning, and the step in progress
    // completes at the class's "rotatespeed" on "14", which reaches no hub.
    for (int frame = 0; frame < 600 && pathOf(*spinner) != "03"; ++frame) {
        level->update(kFrame);
    }
    ASSERT_EQ(pathOf(*spinner), "03");
    level->update(kFrame);
    snap(*level);
    click(*level, 0, 1, 1);
    EXPECT_FALSE(spinner->isSpinning());

    struct Step {
        float at; // seconds after the click
        bool rotating;
        bool shaking;
        float minOffset, maxOffset;
    };
    // The offset grows from half the magnitude (1.0) at the start of the shaking to the full 2.0 a second later.
    const Step timeline[] = {
        {0.5f, false, false, 0.0f, 0.0f},  {2.9f, false, false, 0.0f, 0.0f}, {3.1f, false, true, 1.0f, 1.2f},
        {3.5f, false, true, 1.45f, 1.55f}, {4.5f, false, true, 2.0f, 2.0f},  {4.95f, false, true, 2.0f, 2.0f},
        {5.05f, true, false, 0.0f, 0.0f},
    };
    float now = 0.0f;
    for (const Step& step : timeline) {
        SCOPED_TRACE(step.at);
        while (now + 0.5f * kFrame < step.at) {
            level->update(kFrame);
            now += kFrame;
        }
        EXPECT_EQ(spinner->getCurrentState()->isRotating(), step.rotating);
        EXPECT_EQ(spinner->isShaking(), step.shaking);
        EXPECT_EQ(spinner->isQuiet(0) && step.shaking, false);
        EXPECT_GE(shakeOffset(*spinner), step.minOffset - 1e-3f);
        EXPECT_LE(shakeOffset(*spinner), step.maxOffset + 1e-3f);
        if (step.at == 0.5f) {
            EXPECT_EQ(pathOf(*spinner), "14");
        }
        if (step.at == 3.5f || step.at == 0.5f) {
            snap(*level);
        }
    }
    EXPECT_TRUE(spinner->isSpinning());
    snap(*level);
    runFor(*level, 0.05f);
    snap(*level);
    // The countdown sound started once as the shaking began; it played out.
    int countdowns = 0;
    for (const auto& sound : m_services.heldSounds) {
        countdowns += sound->name == "spinnercountdown" ? 1 : 0;
    }
    EXPECT_EQ(countdowns, 1);
    expectStrip("spinner_pause_shake");
}

TEST_F(SpinnerCellTest, AClickDuringTheShakingRestartsThePauseAndTheTurnStopsTheSound) {
    const engine::Ref<GameLevel> level = start("spinlevel");
    ASSERT_TRUE(level);
    auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
    ASSERT_NE(spinner, nullptr);
    for (int frame = 0; frame < 600 && pathOf(*spinner) != "03"; ++frame) {
        level->update(kFrame);
    }
    level->update(kFrame);
    click(*level, 0, 1, 1);
    runFor(*level, 3.5f);
    ASSERT_TRUE(spinner->isShaking());
    ASSERT_NE(spinner->getCountdownSound(), nullptr);
    auto* const sound = dynamic_cast<testsupport::FakeSoundHandle*>(spinner->getCountdownSound());
    ASSERT_NE(sound, nullptr);
    // A left click on the idle spinner: the pause starts again and the cell turns one step, which stops the sound.
    click(*level, 0, 1, 0);
    EXPECT_FLOAT_EQ(spinner->getPauseCountdown(), 5.0f);
    level->update(kFrame);
    EXPECT_FALSE(spinner->isShaking());
    EXPECT_EQ(shakeOffset(*spinner), 0.0f);
    EXPECT_EQ(sound->pauses, 1);
    EXPECT_EQ(sound->stops, 1);
    EXPECT_EQ(spinner->getCountdownSound(), nullptr);
}

TEST_F(SpinnerCellTest, AClickWhileTurning) {
    // {button, the path after the turn settles}: from "03" a right click lets the step in progress end on "14";
    // a left click adds two left-hand steps to it, ending on "52" ("25").
    const std::pair<int, const char*> cases[] = {{1, "14"}, {0, "25"}};
    for (const auto& [button, path] : cases) {
        SCOPED_TRACE(button);
        const engine::Ref<GameLevel> level = start("spinlevel");
        ASSERT_TRUE(level);
        auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
        ASSERT_NE(spinner, nullptr);
        for (int frame = 0; frame < 600 && pathOf(*spinner) != "03"; ++frame) {
            level->update(kFrame);
        }
        level->update(kFrame);
        ASSERT_TRUE(spinner->getCurrentState()->isRotating());
        click(*level, 0, 1, button);
        runFor(*level, 0.5f);
        EXPECT_TRUE(spinner->isInIdleState() || spinner->isIdle());
        EXPECT_EQ(pathOf(*spinner), path);
    }
}

TEST_F(SpinnerCellTest, ItEndsTheStepItIsTurningFallsIntoThePotEmptiedBelowAndSpinsOnAsTheColumnRefills) {
    const engine::Ref<GameLevel> level = start("fallspinlevel");
    ASSERT_TRUE(level);
    auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
    ASSERT_NE(spinner, nullptr);
    runFor(*level, 0.5f);
    ASSERT_TRUE(spinner->getCurrentState()->isRotating());
    potAt(*level, 0, 0)->crushContents();
    bool fell = false;
    for (int frame = 0; frame < 180; ++frame) {
        level->update(kFrame);
        fell = fell || spinner->isFalling();
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(cellAt<CSpinnerCell>(*level, 0, 0), spinner);
    EXPECT_NE(cellAt(*level, 0, 1), nullptr);
    EXPECT_FALSE(level->getBoard()->hasEmptiedPots());
    EXPECT_TRUE(level->isQuiet());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(spinner->getCurrentState()->isRotating());
}

TEST_F(SpinnerCellTest, OnceUnlockingItNeverSpinsOrShakesAgainEvenBackInIdle) {
    auto* const spinner = placed<CSpinnerCell>("spinner", 1, 1);
    ASSERT_NE(spinner, nullptr);
    spinner->update(kFrame);
    ASSERT_TRUE(spinner->isSpinning());
    // A click pauses it; its unlocking begins while the pause runs.
    spinner->onCellClick(1);
    for (int frame = 0; frame < 30; ++frame) {
        spinner->update(kFrame);
    }
    spinner->setState("sparklewaiting");
    spinner->update(kFrame);
    EXPECT_TRUE(spinner->isRetired());
    spinner->setIdle();
    for (int frame = 0; frame < 600; ++frame) {
        spinner->update(kFrame);
        ASSERT_FALSE(spinner->getCurrentState()->isRotating()) << frame;
        ASSERT_FALSE(spinner->isShaking()) << frame;
    }
}

TEST_F(SpinnerCellTest, WhileItPreviewsItNeitherShakesNorCountsDown) {
    auto* const spinner = placed<CSpinnerCell>("spinner", 1, 1);
    ASSERT_NE(spinner, nullptr);
    spinner->update(kFrame);
    spinner->onCellClick(1);
    for (int frame = 0; frame < 60 && !spinner->isIdle(); ++frame) {
        spinner->update(kFrame);
    }
    ASSERT_TRUE(spinner->isIdle());
    spinner->setState("preview");
    const float countdown = spinner->getPauseCountdown();
    for (int frame = 0; frame < 300; ++frame) {
        spinner->update(kFrame);
        ASSERT_FALSE(spinner->isShaking()) << frame;
    }
    EXPECT_EQ(spinner->getPauseCountdown(), countdown);
}

} // namespace
} // namespace gametest
