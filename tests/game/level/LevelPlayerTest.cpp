// levelcheck's player on a real level whose only joined red route carries the energy of a green gem ranked above
// red: the level never pays that route, so the player must go on turning cells rather than wait for its payout.
#include "devtools/levelcheck/LevelPlayer.h"

#include "tests/game/level/GameLevelFixture.h"

#include <gtest/gtest.h>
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

class LevelPlayerTest : public GameLevelFixture {
protected:
    LevelPlayerTest() : GameLevelFixture(heldItems()) {}
};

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

} // namespace
} // namespace gametest
