// The pandora on the level: a completed path opens two boxes of one class into the first two entries of their
// shared pool; on the fake level, the reward name in and out of click frenzy and the pool a class or a colour names.
#include "game/board/CPandoraCell.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/ICellPathSegment.h"
#include "tests/game/level/TricksterCellFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace gametest {
namespace {

class PandoraCellTest : public TricksterCellFixture {};

TEST_F(PandoraCellTest, APathOpensBothBoxesIntoTheSharedPoolsEntriesInTurn) {
    const engine::Ref<GameLevel> level = start("boxlevel");
    ASSERT_TRUE(level);
    ASSERT_NE(cellAt<CPandoraCell>(*level, 0, 1), nullptr);
    ASSERT_NE(cellAt<CPandoraCell>(*level, 0, 2), nullptr);
    beginStrip(60, 200, 5, 30.0f, 180.0f);
    snap(*level);
    // Both boxes stand at "25"; a right click turns each into "03", which joins the hubs.
    click(*level, 0, 1, 1);
    click(*level, 0, 2, 1);
    runFor(*level, 0.25f);
    snap(*level);
    runFor(*level, 0.5f);
    snap(*level);
    ASSERT_TRUE(runTurns(*level, 1));
    snap(*level);
    runFor(*level, 1.0f);
    snap(*level);

    std::set<std::string> opened;
    for (int row : {1, 2}) {
        CBaseCell* const cell = cellAt(*level, 0, row);
        ASSERT_NE(cell, nullptr);
        opened.insert(cell->getClassName());
    }
    EXPECT_EQ(opened, (std::set<std::string>{"prize", "payer"}));
    // One pool instance for the class, named after the class and the pool class.
    EXPECT_EQ(level->getBoard()->getSpawningPools().count("box_boxpool"), 1u);
    expectStrip("pandora_opens");
}

TEST_F(PandoraCellTest, TheRewardNameAndThePoolAClassOrAColourNames) {
    testsupport::FakeGameLevel& fake = m_driver.level;
    {
        SCOPED_TRACE("click frenzy: a star, and the pool is not touched");
        fake.clickFrenzy = true;
        auto* const box = placed<CPandoraCell>("box", 1, 1);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getRewardName(), "star");
        EXPECT_TRUE(fake.poolLookups.empty());
        fake.clickFrenzy = false;
    }
    {
        SCOPED_TRACE("a class that names no pool gives no reward and draws nothing");
        auto* const empty = placed<CPandoraCell>("emptybox", 1, 2);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getRewardName(), "__noreward");
        EXPECT_EQ(empty->getSpawningPool(), nullptr);
        EXPECT_TRUE(fake.poolLookups.empty());
    }
    {
        SCOPED_TRACE("the class's pool, and a colour's pool named with the colour");
        auto* const box = placed<CPandoraCell>("box", 3, 1);
        auto* const red = placed<CPandoraCell>("redbox", 3, 2);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(box->getRewardName(), "__noreward");
        red->reward("red");
        EXPECT_EQ(fake.poolLookups, (std::vector<std::string>{"box_boxpool", "redbox_boxpoolred"}));
    }
}

TEST_F(PandoraCellTest, NeitherSpawnsNorTheLevelGiveABoxAnotherPath) {
    auto* const box = dynamic_cast<CPandoraCell*>(makeCell("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSwitchable());
    EXPECT_EQ(box->asDynamicPathHost(), nullptr);
    ASSERT_NE(box->getSegment(), nullptr);
    EXPECT_EQ(box->getSegment()->getPathId().getDigits(), "25");
}

} // namespace
} // namespace gametest
