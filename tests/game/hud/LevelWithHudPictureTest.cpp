// A normal level and its HUD drawn together at a fixed frame of play: the fixture's timed level with a jackpot chest,
// some seconds after the click that completes the red route, with the real HUD around it (timer, star meter, jackpot
// chest, coin scale, score), drawn headless through the software draw context and compared with a golden picture. (The
// fixture theme has no coin animation, so the coins on the scale weigh but do not show.)
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/VelmarisHUD.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/PixelFont.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

std::string hudItems() {
    const std::string text = testsupport::readFile(QUILLAMOOR_FIXTURES "/board/config/hud.xml");
    const size_t open = text.find("<velmarisdata>");
    const size_t close = text.rfind("</velmarisdata>");
    return text.substr(open + 14, close - open - 14);
}

class LevelWithHudPictureTest : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    LevelWithHudPictureTest()
        : GameLevelFixture(hudItems()),
          m_font(toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("0123456789:"), 32)) {
        m_engine.fontCache.insert("pixel", m_font.get());
        for (const char* layout : {"hud", "frenzy", "scale", "timer"}) {
            const std::string file = std::string("layouts/hud/") + layout + ".xml";
            m_engine.addFile(file, testsupport::readFile(QUILLAMOOR_FIXTURES "/board/" + file));
        }
        VelmarisHUD::registerFactory();
        ClickFrenzyMeter::registerFactory();
        CoinScale::registerFactory();
        GameTimer::registerFactory();
    }
    ~LevelWithHudPictureTest() override {
        m_manager.hud = nullptr;
        m_manager.levelHud = &m_hud;
    }

    // A frame as the game manager runs it: the HUD first, then the level.
    static void run(VelmarisHUD& hud, GameLevel& level, float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            hud.update(kFrame);
            level.update(kFrame);
        }
    }
    void click(GameLevel& level, int column, int row, int button) {
        const engine::Vector2<float> origin = level.getBoard()->getScenePosition();
        const engine::Vector2<float> local = level.getBoard()->getPot(column, row)->asObject()->getPosition();
        level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                               static_cast<int>(std::floor(origin.y) + local.y)),
                          button);
    }

    engine::Ref<engine::Font> m_font;
};

TEST_F(LevelWithHudPictureTest, ALevelInPlayWithItsHudMatchesTheGoldenPicture) {
    const engine::Ref<VelmarisHUD> hud(instantiate<VelmarisHUD, VelmarisHUDClass>("std", nullptr));
    ASSERT_TRUE(hud);
    hud->attach();
    m_manager.hud = hud.get();
    m_manager.levelHud = hud.get();
    m_manager.score = 1250;
    // The level switches the chest on through the manager, which passes it on to the HUD at once, before the level
    // resets the chest; the recording manager only notes it, so the chest is switched on here first.
    ASSERT_TRUE(hud->getJackpotChest());
    hud->getJackpotChest()->enabled = true;
    const engine::Ref<GameLevel> level = make("fulllevel");
    ASSERT_TRUE(level);
    EXPECT_EQ(m_manager.jackpotChestEnabled, std::vector<bool>{true});
    for (int i = 0; i < 64 * 5 && level->getCurrentState() != &level->playState; ++i) {
        run(*hud, *level, kFrame);
    }
    ASSERT_EQ(level->getCurrentState(), &level->playState);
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
