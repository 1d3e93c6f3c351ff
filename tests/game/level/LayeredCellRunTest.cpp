// Cells with many image layers on a real level: a column between two red hubs is made of cells whose class stacks
// a given number of layers (pictures by view mode and view group, the path, sparkle and reward containers), and one
// click must still complete the route and have the real unlock processor pay it out.
#include "engine/Ref.h"
#include "tests/game/level/TricksterCellFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

// A cell class of the given number of layers in all: a base, decorations shown by view mode, one shown by a view
// group, and the three containers.
std::string layeredClass(int layers) {
    const std::string n = std::to_string(layers);
    return "<cellclass name='layers" + n + "' baseclass='normal' switchtoonpop='layers" + n +
           "'><layers clearbaselayers='true'>"
           "<layer name='base' resource='tile'/>"
           "<layer name='deco' resource='tile' viewmodes='normal,idle,preview' repeat='" +
           std::to_string(layers - 5) +
           "'/>"
           "<layer name='fresh' resource='tile' viewgroups='falling'/>"
           "<layer name='path'/><layer name='sparkle'/><layer name='reward'/></layers></cellclass>";
}

// The route: hubs at both ends, a straight cell and one that a left click turns straight.
std::string layeredBoard(int layers) {
    const std::string n = std::to_string(layers);
    const std::string cell = "initialcellclass='layers" + n + "' ";
    return "<board name='column" + n +
           "'><potprops size='40,46'/><pathidpool name='default' class='aside'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' " +
           cell + "initialpathid='03'/><pot pos='0,2' " + cell +
           "initialpathid='14'/><pot pos='0,3' initialcellclass='hub'/></layout></board>"
           "<gamelevel name='level" +
           n + "' baseclass='runlevel' boardid='column" + n +
           "' desiredendpoints='2' coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

const int kLayerCounts[] = {6, 15, 16, 17, 40};

std::string layeredItems() {
    std::string items;
    for (const int layers : kLayerCounts) {
        items += layeredClass(layers) + layeredBoard(layers);
    }
    return items;
}

class LayeredCellRunTest : public TricksterCellFixture, public ::testing::WithParamInterface<int> {
protected:
    LayeredCellRunTest() : TricksterCellFixture(layeredItems()) {}
};

TEST_P(LayeredCellRunTest, OneClickCompletesTheRouteAndItIsPaidOut) {
    const int layers = GetParam();
    const engine::Ref<GameLevel> level = start("level" + std::to_string(layers));
    ASSERT_TRUE(level);
    ASSERT_EQ(level->getCurrentState(), &level->playState);
    click(*level, 0, 2, 0);
    EXPECT_TRUE(runTurns(*level, 1)) << layers << " layers";
}

INSTANTIATE_TEST_SUITE_P(LayerCounts, LayeredCellRunTest, ::testing::ValuesIn(kLayerCounts));

} // namespace
} // namespace gametest
