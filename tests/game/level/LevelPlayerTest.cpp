// levelcheck's player on real levels: one whose only joined red route carries the energy of a green gem ranked above
// red (the level never pays that route, so the player must go on turning cells rather than wait for its payout),
// boards with a spinner that spins: the player stops it to join the route through it, and may stop it as its guess
// when no chain can be joined; and a junction between two gems, which only a player who seeks it joins.
#include "devtools/levelcheck/LevelPlayer.h"

#include "devtools/boardplayer/BoardPlayer.h"
#include "game/board/CSpinnerCell.h"
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/game/level/TricksterCellFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace gametest {
namespace {

constexpr float kPlayerFrame = 1.0f / 60.0f;

// The fixture's red column with a green gem of a higher energize rank beside its second cell, which joins it.
std::string heldItems() {
    std::string ends;
    for (int d = 0; d < 6; ++d) {
        ends += "<endpoint direction='" + std::to_string(d) + "' image='end_blue" + std::to_string(d) + "'/>";
    }
    return "<pathimageclass name='preview3' overlaypriority='10' energizecolour='green' energizerank='2'>" + ends +
           "</pathimageclass>"
           "<pathclass name='greenenergizer' type='energizer' pathimageclass='plain' "
           "energizingpathimageclass='preview3' constenergizerank='2'/>"
           "<cellclass name='greengem' baseclass='red0' unlockcolour='green' explicitpathclass='greenenergizer' "
           "explicitpathid='4' endpointrank='2'/>"
           "<board name='held'><potprops size='40,46'/><pathidpool name='default' class='shapes'/><layout>"
           "<pot pos='0,0' initialcellclass='red0'/><pot pos='0,1' initialpathid='013'/>"
           "<pot pos='0,2' initialpathid='03'/><pot pos='0,3' initialcellclass='red3'/>"
           "<pot pos='1,2' initialcellclass='greengem'/></layout></board>"
           "<gamelevel name='heldlevel' baseclass='runlevel' boardid='held' desiredendpoints='3' "
           "specialspawnpoolinterval='1000'/>";
}

// A red gem below and above a two-armed junction, each a crooked cell away from it.
std::string junctionItems() {
    return "<cellclass name='junction' baseclass='normal' explicitpathclass='combo' explicitpathid='03'/>"
           "<board name='hub'><potprops size='40,46'/><pathidpool name='default' class='shapes'/><layout>"
           "<pot pos='0,0' initialcellclass='red0'/><pot pos='0,1' initialpathid='14'/>"
           "<pot pos='0,2' initialcellclass='junction'/><pot pos='0,3' initialpathid='14'/>"
           "<pot pos='0,4' initialcellclass='red3'/></layout></board>"
           "<gamelevel name='hublevel' baseclass='runlevel' boardid='hub' desiredendpoints='2' "
           "specialspawnpoolinterval='1000'/>";
}

class LevelPlayerTest : public GameLevelFixture {
protected:
    LevelPlayerTest() : GameLevelFixture(heldItems() + junctionItems()) {}
};

// A chain between two gems never passes a junction, so the plain player only guesses; one that seeks the junction
// turns both crooked cells so that each gem reaches an arm, in one move each, and then waits.
TEST_F(LevelPlayerTest, APlayerWhoSeeksTheJunctionJoinsAGemToEachOfItsArms) {
    const engine::Ref<GameLevel> level = make("hublevel");
    ASSERT_TRUE(level);
    ASSERT_TRUE(toPlay(*level));
    EXPECT_TRUE(boardplayer::chooseMoves(*level, false).empty());

    boardplayer::Aim aim;
    aim.junction = "junction";
    const std::vector<boardplayer::BoardMove> moves = boardplayer::chooseMoves(*level, false, aim);
    std::set<IGameCell*> turned;
    for (const boardplayer::BoardMove& move : moves) {
        turned.insert(move.cell);
        EXPECT_TRUE(move.planned);
        EXPECT_EQ(move.button, 0);
        EXPECT_EQ(move.clicks, 1) << "14 turns onto 03 by one side back";
    }
    auto cellIn = [&](int column, int row) {
        IPot* const pot = level->getBoard()->getPot(column, row);
        return pot && pot->getContents() ? pot->getContents()->asGameCell() : nullptr;
    };
    EXPECT_EQ(turned, (std::set<IGameCell*>{cellIn(0, 1), cellIn(0, 3)}));
}

TEST_F(LevelPlayerTest, ARouteHeldByAHigherRankedColourIsNotWaitedFor) {
    const engine::Ref<GameLevel> level = make("heldlevel");
    ASSERT_TRUE(level);
    for (int frame = 0; frame < 600 && level->getCurrentState() != &level->playState; ++frame) {
        level->update(kPlayerFrame);
    }
    ASSERT_EQ(level->getCurrentState(), &level->playState);
    for (int frame = 0; frame < 120; ++frame) {
        level->update(kPlayerFrame);
    }
    ASSERT_TRUE(TestProcessor::made().empty()) << "the green energy holds the red route";
    ASSERT_TRUE(level->isQuiet());

    levelcheck::LevelPlayer player(level->getProgress() + 3.0f);
    const levelcheck::LevelResult result = player.play(*level);
    EXPECT_GT(result.clicks, 0);
}

// A hub with a spinner beside it: no second gem, so nothing the player turns joins a chain.
class LevelPlayerSpinnerTest : public TricksterCellFixture {
protected:
    LevelPlayerSpinnerTest()
        : TricksterCellFixture(
              "<board name='lonespin'><potprops size='40,46'/><pathidpool name='default' class='aside'/>"
              "<layout><pot pos='0,0' initialcellclass='hub'/>"
              "<pot pos='0,1' initialcellclass='spinner' initialpathid='03'/></layout></board>"
              "<gamelevel name='lonespinlevel' baseclass='boxlevel' boardid='lonespin'/>") {}
};

TEST_F(LevelPlayerSpinnerTest, ASpinnerThatSpinsIsStoppedToJoinTheRouteThroughIt) {
    // Two hubs with a spinner between them: it joins them only at rest on "03", and it never rests by itself.
    const engine::Ref<GameLevel> level = start("spinlevel");
    ASSERT_TRUE(level);
    for (int frame = 0; frame < 60; ++frame) {
        level->update(kFrame);
    }
    auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
    ASSERT_NE(spinner, nullptr);
    ASSERT_TRUE(spinner->isSpinning());

    levelcheck::LevelPlayer player(level->getProgress() + 3.0f);
    const levelcheck::LevelResult result = player.play(*level);
    EXPECT_GT(result.paths, 0);
}

TEST_F(LevelPlayerSpinnerTest, WithNoChainToJoinTheGuessMayStopASpinnerThatSpins) {
    const engine::Ref<GameLevel> level = start("lonespinlevel");
    ASSERT_TRUE(level);
    auto* const spinner = cellAt<CSpinnerCell>(*level, 0, 1);
    ASSERT_NE(spinner, nullptr);
    ASSERT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(boardplayer::chooseMoves(*level, false).empty()) << "no chain, and no guess asked for";

    const std::vector<boardplayer::BoardMove> moves = boardplayer::chooseMoves(*level, true);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].cell, spinner);
    EXPECT_EQ(moves[0].button, 1);
    EXPECT_EQ(moves[0].clicks, 1) << "one right click stops it";
    EXPECT_FALSE(moves[0].planned);
}

} // namespace
} // namespace gametest
