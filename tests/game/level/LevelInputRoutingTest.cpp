// The play state's routing of the wheel and the pointer on a real level: a wheel turn reaches the pot under the
// pointer as whole notches of 120 (each a click of the left button, or of the right one for a turn back), and a
// moving pointer hovers the cell under it and leaves the one before.
#include "tests/game/level/MonsterLevelFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

// Four by three cells of one shape and nothing that could complete a path or spawn.
std::string routingItems() {
    std::string layout;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            layout += "<pot pos='" + std::to_string(column) + "," + std::to_string(row) + "' initialpathid='01'/>";
        }
    }
    return "<board name='routingboard'><potprops size='40,46'/><pathidpool name='default' class='straight'/>"
           "<layout>" +
           layout +
           "</layout></board>"
           "<gamelevel name='routinglevel' baseclass='runlevel' boardid='routingboard' desiredendpoints='0' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

class LevelInputRoutingTest : public MonsterLevelFixture {
protected:
    LevelInputRoutingTest() : MonsterLevelFixture(routingItems()) {}

    static engine::Vector2<int> pointAt(GameLevel& level, int column, int row) {
        const engine::Vector2<float> at = potAt(level, column, row)->asObject()->getScenePosition();
        return engine::Vector2<int>(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
    }
};

TEST_F(LevelInputRoutingTest, AWheelTurnIsOneClickPerWholeNotchOnThePotUnderThePointer) {
    const engine::Ref<GameLevel> level = start("routinglevel");
    ASSERT_TRUE(level);
    ASSERT_EQ(level->getCurrentState(), &level->playState);
    const struct {
        int delta;
        int clicks;
        int button;
    } cases[] = {
        {240, 2, 0}, {120, 1, 0}, {119, 0, 0}, {-119, 0, 0}, {-240, 2, 1}, {-360, 3, 1},
    };
    // Each case turns the wheel over one cell and clicks a twin of it; both end in the same shape.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int wheeled = static_cast<int>(2 * i);
        const int clicked = wheeled + 1;
        level->onMouseWheel(pointAt(*level, wheeled % 4, wheeled / 4), cases[i].delta);
        for (int c = 0; c < cases[i].clicks; ++c) {
            click(*level, clicked % 4, clicked / 4, cases[i].button);
        }
    }
    run(*level, 3.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int wheeled = static_cast<int>(2 * i);
        const int clicked = wheeled + 1;
        const std::string turned = pathAt(*level, wheeled % 4, wheeled / 4);
        EXPECT_EQ(turned, pathAt(*level, clicked % 4, clicked / 4)) << "delta " << cases[i].delta;
        EXPECT_EQ(turned != "01", cases[i].clicks > 0) << "delta " << cases[i].delta << " gave " << turned;
    }
}

TEST_F(LevelInputRoutingTest, ThePointerHoversTheCellUnderItAndLeavesTheOneBefore) {
    const engine::Ref<GameLevel> level = start("routinglevel");
    ASSERT_TRUE(level);
    IGameCell* const first = cellAt(*level, 1, 1);
    IGameCell* const second = cellAt(*level, 2, 0);
    level->onMouseMove(pointAt(*level, 1, 1));
    EXPECT_TRUE(first->asPotContents()->isHovered());
    EXPECT_FALSE(second->asPotContents()->isHovered());
    level->onMouseMove(pointAt(*level, 2, 0));
    EXPECT_FALSE(first->asPotContents()->isHovered());
    EXPECT_TRUE(second->asPotContents()->isHovered());
    // Off the board nothing is hovered.
    level->onMouseMove(pointAt(*level, 2, 0) + engine::Vector2<int>(-1000, -1000));
    EXPECT_FALSE(first->asPotContents()->isHovered());
    EXPECT_FALSE(second->asPotContents()->isHovered());
}

} // namespace
} // namespace gametest
