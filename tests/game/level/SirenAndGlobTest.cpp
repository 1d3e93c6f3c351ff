// The siren and the globs on the level, where every payout is a turn: the siren sings from the first turn and the
// path-length meter drains faster while it does; the acid glob spits and the star glob takes its three stars at
// every turn. On the fake level, the timelines of a song and of spawn sickness, and what stops a song or an attack.
#include "game/board/CGlobCell.h"
#include "game/board/CSirenCell.h"
#include "game/board/ICellPathSegment.h"
#include "game/hud/PathLengthMeter.h"
#include "tests/game/level/TricksterCellFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

class SirenAndGlobTest : public TricksterCellFixture {
protected:
    // The current tier's drain gathered over one frame; negative when the frame took a step off the tier.
    static float drainOverFrame(GameLevel& level) {
        PLMTierInstance* const tier = level.getMeter()->getCurrentTier();
        const float before = tier ? tier->getDrainValue() : 0.0f;
        const int levelBefore = tier ? tier->getLevel() : -1;
        level.update(kFrame);
        PLMTierInstance* const after = level.getMeter()->getCurrentTier();
        if (after != tier || !after || after->getLevel() != levelBefore) {
            return -1.0f;
        }
        return after->getDrainValue() - before;
    }
};

TEST_F(SirenAndGlobTest, EveryTurnTheSirenSingsTheMeterDrainsFasterAndTheGlobsAttack) {
    const engine::Ref<GameLevel> level = start("turnlevel");
    ASSERT_TRUE(level);
    ASSERT_NE(level->getMeter(), nullptr);
    auto* const siren = cellAt<CSirenCell>(*level, 2, 0);
    ASSERT_NE(siren, nullptr);
    ASSERT_NE(cellAt<CAcidGlobCell>(*level, 2, 2), nullptr);
    ASSERT_NE(cellAt<CStarGlobCell>(*level, 4, 0), nullptr);
    beginStrip(220, 180, 4, 30.0f, 140.0f);
    snap(*level);

    // Until the first turn nothing sings and nothing attacks.
    EXPECT_EQ(level->getMeter()->getSingingCount(), 0u);
    ASSERT_TRUE(payThrough(*level, 0, 1));
    EXPECT_TRUE(siren->isSinging());
    EXPECT_EQ(level->getMeter()->getSingingCount(), 1u);
    EXPECT_EQ(m_manager.acidSpits, 1);
    EXPECT_EQ(m_manager.starsRemoved.size(), 3u);
    snap(*level);
    float singing = drainOverFrame(*level);
    for (int frame = 0; frame < 10 && singing <= 0.0f; ++frame) {
        singing = drainOverFrame(*level);
    }
    // After its two seconds the song is over and the meter drains at the pace of time alone.
    runFor(*level, 2.1f);
    EXPECT_FALSE(siren->isSinging());
    EXPECT_EQ(level->getMeter()->getSingingCount(), 0u);
    snap(*level);
    float silent = drainOverFrame(*level);
    for (int frame = 0; frame < 10 && silent <= 0.0f; ++frame) {
        silent = drainOverFrame(*level);
    }
    ASSERT_GT(silent, 0.0f);
    // The class's "sirensongmult" of 5 for the one siren on top of time's own drain.
    EXPECT_NEAR(singing / silent, 6.0f, 0.01f);

    ASSERT_TRUE(payThrough(*level, 0, 1));
    ASSERT_TRUE(payThrough(*level, 0, 1));
    EXPECT_EQ(m_manager.acidSpits, 3);
    EXPECT_EQ(m_manager.starsRemoved.size(), 9u);
    runFor(*level, 0.5f);
    snap(*level);
    expectStrip("siren_globs_turns");
}

// Frames of the song on the fake level: {seconds after the turn, singing, in the meter's set}.
TEST_F(SirenAndGlobTest, TheSongsTimeline) {
    testsupport::FakeGameLevel& fake = m_driver.level;
    auto* const siren = placed<CSirenCell>("siren", 1, 1);
    ASSERT_NE(siren, nullptr);
    siren->onPlacedAtStart();
    siren->onTurn();
    ASSERT_EQ(m_services.heldSounds.size(), 1u);
    EXPECT_EQ(m_services.heldSounds.back()->name, "song");
    struct Step {
        float at;
        bool singing;
    };
    const Step steps[] = {{0.0f, true}, {1.0f, true}, {1.95f, true}, {2.05f, false}, {3.0f, false}};
    float now = 0.0f;
    for (const Step& step : steps) {
        while (now + 0.5f * kFrame < step.at) {
            siren->update(kFrame);
            now += kFrame;
        }
        EXPECT_EQ(siren->isSinging(), step.singing) << step.at;
        EXPECT_EQ(fake.meterCells.size(), step.singing ? 1u : 0u) << step.at;
    }
    EXPECT_EQ(m_services.heldSounds.back()->stops, 1);
    EXPECT_FALSE(siren->isQuiet(0));
}

TEST_F(SirenAndGlobTest, SpawnSicknessInTurns) {
    // {class, placed when the board first fills, the first turn that acts (1-based)}.
    struct Case {
        const char* cellClass;
        bool placedAtStart;
        int firstActingTurn;
    };
    const Case cases[] = {{"siren", true, 1},     {"sicksiren", true, 1}, {"sicksiren", false, 3},
                          {"acidglob", false, 1}, {"sickglob", true, 1},  {"sickglob", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + (c.placedAtStart ? " at start" : " spawned"));
        m_driver.level.meterCells.clear();
        m_manager.acidSpits = 0;
        IGameCell* const cell = placed(c.cellClass, 1, 1);
        ASSERT_NE(cell, nullptr);
        if (c.placedAtStart) {
            cell->onPlacedAtStart();
        }
        auto* const siren = dynamic_cast<CSirenCell*>(cell);
        for (int turn = 1; turn <= 4; ++turn) {
            const int spitsBefore = m_manager.acidSpits;
            cell->onTurn();
            const bool acted = siren ? siren->isSinging() : m_manager.acidSpits > spitsBefore;
            EXPECT_EQ(acted, turn >= c.firstActingTurn) << "turn " << turn;
        }
    }
}

TEST_F(SirenAndGlobTest, WhatSilencesASirenOrStopsAGlob) {
    testsupport::FakeGameLevel& fake = m_driver.level;
    auto* const siren = placed<CSirenCell>("siren", 1, 1);
    auto* const acid = placed<CGlobCell>("acidglob", 1, 2);
    auto* const stars = placed<CGlobCell>("starglob", 3, 1);
    ASSERT_TRUE(siren && acid && stars);
    {
        SCOPED_TRACE("click frenzy at the turn: no song, no attack, but the sickness counts down");
        fake.clickFrenzy = true;
        siren->onTurn();
        acid->onTurn();
        stars->onTurn();
        EXPECT_FALSE(siren->isSinging());
        EXPECT_EQ(m_manager.acidSpits, 0);
        EXPECT_TRUE(m_manager.starsRemoved.empty());
        EXPECT_EQ(acid->getSpawnSicknessLeft(), -1);
        fake.clickFrenzy = false;
    }
    {
        SCOPED_TRACE("click frenzy beginning during a song ends it at the next frame");
        siren->onTurn();
        ASSERT_TRUE(siren->isSinging());
        fake.clickFrenzy = true;
        siren->update(kFrame);
        EXPECT_FALSE(siren->isSinging());
        EXPECT_TRUE(fake.meterCells.empty());
        fake.clickFrenzy = false;
    }
    {
        SCOPED_TRACE("the reward state ends a song at the next frame");
        siren->onTurn();
        ASSERT_TRUE(siren->isSinging());
        siren->reward("red");
        siren->update(kFrame);
        EXPECT_FALSE(siren->isSinging());
        EXPECT_TRUE(fake.meterCells.empty());
    }
    {
        SCOPED_TRACE("without a song sound the song still runs");
        m_services.soundOn = false;
        auto* const quiet = placed<CSirenCell>("siren", 3, 2);
        ASSERT_NE(quiet, nullptr);
        quiet->onTurn();
        EXPECT_TRUE(quiet->isSinging());
        EXPECT_EQ(fake.meterCells.size(), 1u);
    }
}

TEST_F(SirenAndGlobTest, ASirenTakenAwayWhileSingingLeavesTheSingingSet) {
    testsupport::FakeGameLevel& fake = m_driver.level;
    auto* const siren = placed<CSirenCell>("siren", 1, 1);
    ASSERT_NE(siren, nullptr);
    siren->onTurn();
    ASSERT_EQ(fake.meterCells.size(), 1u);
    dynamic_cast<CNormalPot*>(m_driver.getBoard()->getPot(1, 1))->setContents(nullptr);
    EXPECT_EQ(fake.meterCells.size(), 1u);
    // Destroyed with the test's last reference.
    m_cells.clear();
    EXPECT_TRUE(fake.meterCells.empty());
    // Its sound plays out.
    ASSERT_FALSE(m_services.heldSounds.empty());
    EXPECT_EQ(m_services.heldSounds.back()->stops, 0);
}

TEST_F(SirenAndGlobTest, GlobsAttacksAndTheirDebugClick) {
    auto* const acid = placed<CGlobCell>("acidglob", 1, 1);
    auto* const stars = placed<CGlobCell>("starglob", 1, 2);
    ASSERT_TRUE(acid && stars);
    acid->onTurn();
    stars->onTurn();
    EXPECT_EQ(m_manager.acidSpits, 1);
    ASSERT_EQ(m_manager.acidGlobs.size(), 1u);
    EXPECT_EQ(m_manager.acidGlobs[0].from.x, acid->getScenePosition().x);
    EXPECT_EQ(m_manager.acidGlobs[0].from.y, acid->getScenePosition().y);
    EXPECT_EQ(m_manager.starsRemoved.size(), 3u);

    // A left click with Ctrl in debug mode attacks at once; the right button, or no Ctrl, is the ordinary click.
    m_services.debugMode = true;
    m_services.ctrl = true;
    acid->asPotContents()->onClick(1);
    EXPECT_EQ(m_manager.acidSpits, 1);
    acid->asPotContents()->onClick(0);
    EXPECT_EQ(m_manager.acidSpits, 2);
    m_services.ctrl = false;
    acid->asPotContents()->onClick(0);
    EXPECT_EQ(m_manager.acidSpits, 2);
    m_services.debugMode = false;
}

// Star globs that take a hundred stars, any number at all, and none. An attack asks the meter for a star as often as
// the class says, but stops at the first ask the meter cannot give: past its stars a huge count costs nothing.
class StarGlobCountTest : public TricksterCellFixture {
protected:
    StarGlobCountTest()
        : TricksterCellFixture("<cellclass name='allstarglob' baseclass='starglob' eatnumstars='100'/>"
                               "<cellclass name='hugeglob' baseclass='starglob' eatnumstars='2000000000'/>"
                               "<cellclass name='shyglob' baseclass='starglob' eatnumstars='-2'/>") {}
};

TEST_F(StarGlobCountTest, AnAttackAsksForItsStarsUntilTheMeterHasNoneToGive) {
    const struct {
        const char* cellClass;
        int metersStars;
        size_t asks;
    } cases[] = {
        {"starglob", 1000, 3}, {"allstarglob", 1000, 100}, {"allstarglob", 4, 5},
        {"hugeglob", 7, 8},    {"hugeglob", 0, 1},         {"shyglob", 1000, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + " on a meter of " + std::to_string(c.metersStars));
        m_manager.starsRemoved.clear();
        m_manager.frenzyStars = c.metersStars;
        auto* const glob = placed<CGlobCell>(c.cellClass, 1 + row / 4, row % 4);
        ++row;
        ASSERT_NE(glob, nullptr);
        glob->onTurn();
        EXPECT_EQ(m_manager.starsRemoved.size(), c.asks);
    }
}

TEST_F(SirenAndGlobTest, AGlobCarriesNoPathAndNeverSettles) {
    // A glob class whose pictures have a path layer still joins no sides.
    auto* const glob = dynamic_cast<CGlobCell*>(makeCell("pathglob"));
    ASSERT_NE(glob, nullptr);
    EXPECT_EQ(glob->asDynamicPathHost(), nullptr);
    EXPECT_FALSE(glob->isSwitchable());
    EXPECT_FALSE(glob->isSettled());
    EXPECT_FALSE(glob->isQuiet(0));
    ASSERT_NE(glob->getSegment(), nullptr);
    EXPECT_FALSE(glob->getSegment()->getPathId().isValid());
}

} // namespace
} // namespace gametest
