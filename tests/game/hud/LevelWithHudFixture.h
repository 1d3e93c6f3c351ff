// A normal level of the level fixture with the real HUD around it (tests/fixtures/board/config/hud.xml and its
// layouts: timer, star meter, jackpot chest, coin scale and score), the pixel font for its texts, and frames run
// as the game manager runs them: the HUD first, then the level.
#pragma once

#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/VelmarisHUD.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/tools/PixelFont.h"

#include <cmath>
#include <string>

namespace gametest {

inline std::string hudItems() {
    const std::string text = testsupport::readFile(QUILLAMOOR_FIXTURES "/board/config/hud.xml");
    const size_t open = text.find("<velmarisdata>");
    const size_t close = text.rfind("</velmarisdata>");
    return text.substr(open + 14, close - open - 14);
}

class LevelWithHudFixture : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit LevelWithHudFixture(const std::string& extraItems = std::string())
        : GameLevelFixture(hudItems() + extraItems),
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
    ~LevelWithHudFixture() override {
        m_manager.hud = nullptr;
        m_manager.levelHud = &m_hud;
    }

    // The HUD of the item "std", built and made the game manager's HUD.
    engine::Ref<VelmarisHUD> makeHud() {
        const engine::Ref<VelmarisHUD> hud(instantiate<VelmarisHUD, VelmarisHUDClass>("std", nullptr));
        if (hud) {
            hud->attach();
            m_manager.hud = hud.get();
            m_manager.levelHud = hud.get();
        }
        return hud;
    }
    static void run(VelmarisHUD& hud, GameLevel& level, float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            hud.update(kFrame);
            level.update(kFrame);
        }
    }
    // Frames until the level plays; false when it does not within 5 s.
    static bool toPlay(VelmarisHUD& hud, GameLevel& level) {
        for (int i = 0; i < 60 * 5 && level.getCurrentState() != &level.playState; ++i) {
            run(hud, level, kFrame);
        }
        return level.getCurrentState() == &level.playState;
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

} // namespace gametest
