// A normal level and its HUD drawn together at a fixed frame of play: the fixture's timed level with a jackpot chest,
// some seconds after the click that completes the red route, with the real HUD around it (timer, star meter, jackpot
// chest, coin scale, score), drawn headless through the software draw context and compared with a golden picture. (The
// fixture theme has no coin animation, so the coins on the scale weigh but do not show.)
#include "game/hud/JackpotChest.h"
#include "tests/game/hud/LevelWithHudFixture.h"
#include "tests/support/HeadlessRender.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using LevelWithHudPictureTest = LevelWithHudFixture;

TEST_F(LevelWithHudPictureTest, ALevelInPlayWithItsHudMatchesTheGoldenPicture) {
    const engine::Ref<VelmarisHUD> hud = makeHud();
    ASSERT_TRUE(hud);
    m_manager.score = 1250;
    // The level switches the chest on through the manager, which passes it on to the HUD at once, before the level
    // resets the chest; the recording manager only notes it, so the chest is switched on here first.
    ASSERT_TRUE(hud->getJackpotChest());
    hud->getJackpotChest()->enabled = true;
    const engine::Ref<GameLevel> level = make("fulllevel");
    ASSERT_TRUE(level);
    EXPECT_EQ(m_manager.jackpotChestEnabled, std::vector<bool>{true});
    ASSERT_TRUE(toPlay(*hud, *level));
    click(*level, 0, 2, 0);
    run(*hud, *level, 0.5f);
    for (int i = 0; i < 3; ++i) {
        hud->getCoinScale()->throwCoin("tile", 1, engine::Vector2<float>(300.0f, 300.0f), 1.0f, std::string());
    }
    run(*hud, *level, 1.5f);

    const engine::Ref<engine::Container> root(new engine::Container("frame"));
    root->addChild(level->getComponent());
    root->addChild(hud->getComponent());
    const auto picture = testsupport::renderTree(root.get(), 800, 600, engine::Color(0.1f, 0.1f, 0.15f, 1.0f));
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/level_with_hud.png", ".", "level_with_hud");
    EXPECT_TRUE(result.same) << result.message;
    root->removeAllChildren();
}

} // namespace
} // namespace gametest
