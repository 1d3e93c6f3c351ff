// Pathed and normal cells of the fixture classes: the segment they make, its activity through the states, turning,
// the energy effects, indestructible cells, the network walks and claims by a processor.
#include "data/classes/BoardClasses.h"
#include "game/board/CBasePath.h"
#include "game/board/PathEndpointImage.h"
#include "game/board/PathKinds.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/support/game/FakePot.h"
#include "tests/support/game/FakeUnlockProcessor.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives pathed cells built from the fixture's cell classes through their path segment, their
// states, turning, energy sounds, indestructible reopening, network walks and processor claims.
// The XML below adds classes to those the BoardFixture already loads, and most of them derive from
// 'normal' and change one attribute. A test either places a lone cell into the single FakePot with
// placed(), which replaces whatever cell the pot held, or builds the "fixture" board through
// m_driver and reaches cells by column and row. The pot's level is the driver's level, so frenzy
// flags, owners and highlight counts all land in the one level object the tests inspect.
const char* const kCellClasses =
    "<cellclass name='nopath' type='normal' canhostpaths='true'><layers><layer name='base' resource='tile'/>"
    "</layers></cellclass>"
    "<cellclass name='fixed' baseclass='normal' explicitpathid='14'/>"
    "<cellclass name='anyclass' baseclass='normal' explicitpathclass=''/>"
    "<cellclass name='stubborn' baseclass='normal' canhostpaths='false'/>"
    "<cellclass name='rock' baseclass='normal' indestructable='true'/>"
    "<cellclass name='noisy' baseclass='normal'><sounds><soundevent onevent='energize' playsound='hum'/>"
    "<soundevent onevent='deenergize' playsound='fade'/></sounds></cellclass>";

class PathedCellTest : public gametest::BoardFixture {
protected:
    // Pointing the pot at the driver's level lets a cell in the pot read clickFrenzy and record
    // owners in the same level the tests check.
    PathedCellTest() : BoardFixture(kCellClasses) { m_pot->level = &m_driver.level; }
    // The pot's contents field is cleared directly, without removeContents, so the pot no longer
    // refers to the last placed cell when the fixture's members go.
    ~PathedCellTest() override { m_pot->contents = nullptr; }

    // A cell of the class in the stand-alone pot.
    CPathedCell* placed(const std::string& cellClass, const std::string& pathId = "03") {
        // The second argument is empty; a class that yields no cell returns null and nothing is
        // placed.
        CPathedCell* const cell = makeCell(cellClass, "");
        if (cell) {
            // The path is set before placing, so the cell enters the pot already carrying its
            // segment, with path class normal.
            cell->setPath(PathId(pathId), "normal");
            m_pot->setContents(cell);
        }
        return cell;
    }
    // Names of every sound the fake app recorded, in play order, to compare with the class's sound
    // events.
    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        for (const auto& sound : m_app.sounds) {
            names.push_back(sound.name);
        }
        return names;
    }

    // One pot serves the whole test, so each placed() call swaps in a new cell and only the latest
    // one is hosted.
    engine::Ref<testsupport::FakePot> m_pot{new testsupport::FakePot()};
};

TEST_F(PathedCellTest, TheSegmentFollowsTheClassesPathClassAndShape) {
    // Each row gives the class, the id passed to setPath, the path class, whether a segment
    // exists, the digits it then reports and whether it counts as a combo path.
    const struct {
        const char* cellClass;
        const char* id;
        const char* pathClass;
        bool segment;
        const char* digits;
        bool combo;
    } cases[] = {
        {"normal", "03", "combo", true, "03", false},      {"fixed", "03", "normal", true, "14", false},
        {"normal", "invalid", "normal", true, "0", false}, {"nopath", "03", "normal", false, "", false},
        {"anyclass", "25", "combo", true, "25", true},
    };
    // Read row by row: 'fixed' reports 14 whatever id it gets, an unreadable id becomes 0,
    // 'nopath' gets no segment, and only 'anyclass' lets the combo path class through, since plain
    // 'normal' with 'combo' is no combo path.
    for (const auto& c : cases) {
        CPathedCell* const cell = makeCell(c.cellClass, "");
        ASSERT_NE(cell, nullptr) << c.cellClass;
        cell->setPath(PathId(c.id), c.pathClass);
        ICellPathSegment* const segment = cell->getSegment();
        ASSERT_EQ(segment != nullptr, c.segment) << c.cellClass;
        if (segment) {
            EXPECT_EQ(segment->getPathId().getDigits(), c.digits) << c.cellClass;
            EXPECT_EQ(segment->isComboPath(), c.combo) << c.cellClass;
            EXPECT_FALSE(segment->isActive()) << "a loose cell's segment stays off";
        }
    }
    // A normal cell whose class cannot host paths takes none from spawning.
    CPathedCell* const stubborn = makeCell("stubborn", "");
    // The dynamic host interface exists even on this class, yet neither setPath nor setPathId
    // gives it a segment.
    IDynamicPathHost* const dynamic = stubborn->asDynamicPathHost();
    ASSERT_NE(dynamic, nullptr);
    dynamic->setPath(PathId("03"), "normal");
    dynamic->setPathId(PathId("03"));
    EXPECT_EQ(stubborn->getSegment(), nullptr);
}

// Starting from idle in a pot, where the segment is active.
TEST_F(PathedCellTest, TheSegmentIsActiveOnlyInTheStatesThatHoldItsPath) {
    const struct {
        const char* state;
        bool active;
    } cases[] = {{"preview", true},  {"rotate", false}, {"falling", false},  {"reward", false},
                 {"inactive", true}, {"idle", true},    {"condemned", false}};
    // Each row places a fresh cell, so every state change starts from idle with an active segment.
    for (const auto& c : cases) {
        CPathedCell* const cell = placed("normal");
        ASSERT_TRUE(cell->getSegment()->isActive());
        cell->setState(c.state);
        EXPECT_EQ(cell->getSegment()->isActive(), c.active) << c.state;
    }
    // Waiting for a sparkle keeps the path of the preview.
    CPathedCell* const cell = placed("normal");
    cell->setState("preview");
    // Reserving from preview enters an unlocking state whose segment stays active.
    cell->reserveForSparkle();
    EXPECT_TRUE(cell->getCurrentState()->isUnlocking());
    EXPECT_TRUE(cell->getSegment()->isActive());
    // Out of its pot no cell keeps an active segment.
    m_pot->removeContents();
    EXPECT_FALSE(cell->getSegment()->isActive());
}

// A frenzy click's reward takes the path off the cell; a reward a sparkle starts leaves it.
TEST_F(PathedCellTest, AFrenzyRewardEmptiesTheCellsPathId) {
    // Rewarding needs a reward object; the fake maker returns a FakeCellReward for any name.
    m_services.rewardMaker = [](const std::string&) -> engine::Ref<ICellReward> {
        return engine::Ref<ICellReward>(new testsupport::FakeCellReward());
    };
    const struct {
        const char* cellClass;
        bool frenzy;
        const char* digits;
    } cases[] = {
        {"normal", true, ""},
        {"rock", true, ""},
        {"normal", false, "03"},
        {"rock", false, "03"},
    };
    // The normal and the indestructible class behave alike: only the frenzy click empties the path
    // id.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + (c.frenzy ? " clicked in a frenzy" : " crossed by a sparkle"));
        CPathedCell* const cell = placed(c.cellClass);
        m_driver.level.clickFrenzy = c.frenzy;
        if (c.frenzy) {
            // Called through IPotContents so the pot-contents click handler runs, with button 0.
            static_cast<IPotContents*>(cell)->onClick(0);
        } else {
            cell->reward(std::string());
        }
        ASSERT_TRUE(cell->getCurrentState()->isRewarding());
        EXPECT_EQ(cell->getSegment()->getPathId().getDigits(), c.digits);
    }
    // Restores the flag on the shared level.
    m_driver.level.clickFrenzy = false;
}

TEST_F(PathedCellTest, TwoRightClicksTurnTheShapeByTwoSides) {
    ASSERT_NE(m_driver.build("fixture"), nullptr);
    CPathedCell* const cell = cellAt(0, 1);
    ASSERT_EQ(cell->getSegment()->getPathId().getDigits(), "03");
    // Button 1 is the right click, and two clicks queue two turns.
    m_driver.click(centreOf(0, 1), 1);
    m_driver.click(centreOf(0, 1), 1);
    // After one frame the cell is turning and its segment is off.
    m_driver.frame(1.0f / 60.0f);
    EXPECT_FALSE(cell->getSegment()->isActive());
    run(0.4f);
    EXPECT_TRUE(cell->isIdle());
    EXPECT_TRUE(cell->getSegment()->isActive());
    // Two turns add two to each digit, so 0 becomes 2 and 3 becomes 5, giving 25; the direction
    // index ends at 2.
    EXPECT_EQ(cell->getSegment()->getPathId().getDigits(), "25");
    EXPECT_EQ(cell->getDirection()->index(), 2);
}

TEST_F(PathedCellTest, LosingTheColourWhilePreviewingNeverPlaysTheDeenergizeEffect) {
    CPathedCell* const cell = placed("noisy");
    // The tag, refreshView and update together energize the cell, which plays the class's 'hum'
    // event.
    cell->setPathTag("red");
    cell->refreshView();
    cell->update(0.01f);
    EXPECT_EQ(soundNames(), std::vector<std::string>{"hum"});
    // Losing the tag during preview and then going back to idle must not play 'fade', and the
    // applied tag follows the empty tag.
    cell->setState("preview");
    cell->setPathTag("");
    cell->refreshView();
    cell->update(0.01f);
    cell->setState("idle");
    cell->update(0.01f);
    EXPECT_EQ(soundNames(), std::vector<std::string>{"hum"});
    EXPECT_EQ(cell->getAppliedPathTag(), "");
}

TEST_F(PathedCellTest, AnIndestructibleCellReopensItsSidesWhenItIdles) {
    CPathedCell* const cell = placed("rock", "03");
    auto* const segment = dynamic_cast<CBasePath*>(cell->getSegment());
    // Closing side 0 by hand and keeping side 3's endpoint lets the test see the reset: idling
    // reopens the side and builds new endpoint objects, while the path id stays 03.
    segment->setSideOpen(Direction::fromIndex(0), false);
    PathEndpointImage* const before = segment->getEndpoint(Direction::fromIndex(3));
    ASSERT_TRUE(segment->isSideClosed(Direction::fromIndex(0)));
    cell->setState("idle");
    EXPECT_FALSE(segment->isSideClosed(Direction::fromIndex(0)));
    EXPECT_NE(segment->getEndpoint(Direction::fromIndex(3)), before);
    EXPECT_EQ(segment->getPathId().getDigits(), "03");
}

TEST_F(PathedCellTest, OnlyAnIdleCellWithoutEnergyMayBeSwitched) {
    CPathedCell* const cell = placed("normal");
    EXPECT_TRUE(cell->isSwitchable());
    // An endpoint marked with the preview image class, once relinked, counts as carrying energy
    // and blocks switching.
    cell->getSegment()->getEndpoint(Direction::fromIndex(0))->addImageClass("preview");
    cell->getSegment()->relink();
    EXPECT_FALSE(cell->isSwitchable());
    CPathedCell* const turning = placed("normal");
    turning->setState("rotate");
    EXPECT_FALSE(turning->isSwitchable());
    // A cell with no segment is never switchable.
    EXPECT_FALSE(placed("nopath")->isSwitchable());
}

// The first column's route after its click: four cells, linked end to end.
TEST_F(PathedCellTest, TheNetworkWalksCollectHighlightAndTellLonelyCells) {
    ASSERT_NE(m_driver.build("fixture"), nullptr);
    // Button 0 on the cell at (0,2); the 0.3 s run lets the click's effect settle before the walk.
    m_driver.click(centreOf(0, 2), 0);
    run(0.3f);
    std::set<IGameCell*> network;
    // Starting the walk in the middle still collects every linked cell of the column, the clicked
    // one included, and takes them out of idle; a cell off the route, such as (1,3), stays idle.
    cellAt(0, 1)->onPotCleared(network);
    EXPECT_EQ(network, (std::set<IGameCell*>{cellAt(0, 0), cellAt(0, 1), cellAt(0, 2), cellAt(0, 3)}));
    EXPECT_FALSE(cellAt(0, 1)->isInIdleState());
    EXPECT_TRUE(cellAt(1, 3)->isInIdleState());
    // Clearing counts one highlight clear, and entering a cell counts another.
    EXPECT_EQ(m_driver.level.highlightClears, 1);
    cellAt(0, 1)->onMouseEnter();
    EXPECT_EQ(m_driver.level.highlightClears, 2);
    // isQuiet(0) is false on the route and true on an unlinked cell such as (3,3).
    EXPECT_FALSE(cellAt(0, 3)->isQuiet(0));
    EXPECT_TRUE(cellAt(3, 3)->isQuiet(0));
}

TEST_F(PathedCellTest, AClaimRecordsTheOwnerAndPopsTheEndpointsOfAnIdleCellOnly) {
    testsupport::FakeUnlockProcessor processor;
    CPathedCell* const cell = placed("normal", "03");
    // An idle cell accepts, the level records the processor as its owner and the path id is
    // emptied.
    EXPECT_TRUE(cell->claimForProcessor(&processor));
    EXPECT_EQ(m_driver.level.owners[cell], &processor);
    EXPECT_EQ(cell->getSegment()->getPathId().getDigits(), "");
    // Placing this cell replaces the claimed one in the pot; in preview it refuses the claim and
    // keeps 03.
    CPathedCell* const previewing = placed("normal", "03");
    previewing->setState("preview");
    EXPECT_FALSE(previewing->claimForProcessor(&processor));
    EXPECT_EQ(previewing->getSegment()->getPathId().getDigits(), "03");
}

} // namespace
