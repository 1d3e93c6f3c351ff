// The game level's tests' fixture: the board fixture's content with its level items (config/level.xml),
// the level's layout, recording fakes of the HUD's instruments, the chapter and the game mode, and unlock processors
// made by the data system that pay a coin per cell of their paths when they finish (CoinPayingProcessor).
#pragma once

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BoardClasses.h"
#include "engine/Random.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/GameLevel.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/support/game/CoinPayingProcessor.h"
#include "tests/support/game/FakeGameMode.h"
#include "tests/support/game/FakeLevelHUD.h"
#include "tests/support/game/FakeLevelHost.h"

#include <string>
#include <vector>

namespace gametest {

// The processor the data system makes for "unlockprocessor" items in these tests.
using TestProcessor = testsupport::CoinPayingProcessor;

inline std::string levelItems() {
    const std::string text = testsupport::readFile(QUILLAMOOR_FIXTURES "/board/config/level.xml");
    const size_t open = text.find("<velmarisdata>");
    const size_t close = text.rfind("</velmarisdata>");
    return text.substr(open + 14, close - open - 14);
}

class GameLevelFixture : public BoardFixture {
protected:
    static constexpr float kLevelFrame = 1.0f / 64.0f;

    // Frames until the level is in its play state; false when it does not get there within 5 s.
    static bool toPlay(GameLevel& level) {
        for (int i = 0; i < 64 * 5 && level.getCurrentState() != &level.playState; ++i) {
            level.update(kLevelFrame);
        }
        return level.getCurrentState() == &level.playState;
    }
    // Frames for the seconds given.
    static void run(GameLevel& level, float seconds) {
        for (float t = 0.0f; t < seconds; t += kLevelFrame) {
            level.update(kLevelFrame);
        }
    }
    // Further items a test's content adds to the level items.
    explicit GameLevelFixture(const std::string& extraItems = std::string()) : BoardFixture(levelItems() + extraItems) {
        engine::srand(1);
        m_engine.addFile("layouts/level.xml", testsupport::readFile(QUILLAMOOR_FIXTURES "/board/layouts/level.xml"));
        for (const char* screen :
             {"postlevelcoinmeter", "postleveltimecounter", "postleveljackpotcounter", "levelcompletebubble"}) {
            const std::string file = std::string("config/screens/") + screen + ".xml";
            m_engine.addFile(file, testsupport::readFile(QUILLAMOOR_FIXTURES "/board/" + file));
        }
        GameLevel::registerFactory();
        PathLengthMeter::registerFactory();
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<UnlockProcessorClass>(),
                                                            &TestProcessor::create);
        TestProcessor::made().clear();
        m_manager.levelHud = &m_hud;
        m_manager.currentLevel = nullptr;
    }
    ~GameLevelFixture() override {
        m_manager.currentLevel = nullptr;
        TestProcessor::made().clear();
    }

    // The level of that item, started with the fake host and bound to the HUD, as the chapter does.
    engine::Ref<GameLevel> make(const std::string& name) {
        const engine::Ref<GameLevel> level(instantiate<GameLevel, GameLevelClass>(name, nullptr));
        if (level) {
            m_manager.currentLevel = level.get();
            m_services.currentLevel = level.get();
            level->start(&m_host);
            level->attachHUD(nullptr);
        }
        return level;
    }

    // The name of the level's current state; "none" without one.
    static std::string stateName(const GameLevel& level) {
        const GameLevel::LevelState* const state = level.getCurrentState();
        const std::pair<const GameLevel::LevelState*, const char*> names[] = {
            {&level.initState, "init"},
            {&level.introState, "intro"},
            {&level.playState, "play"},
            {&level.clickFrenzyState, "frenzy"},
            {&level.clickFrenzyCooldownState, "frenzycooldown"},
            {&level.coolDownState, "cooldown"},
            {&level.timeCountState, "timecount"},
            {&level.jackpotCountState, "jackpotcount"},
            {&level.countMoneyState, "countmoney"},
            {&level.doneState, "done"},
            {&level.selfDestructState, "selfdestruct"},
        };
        for (const auto& [known, name] : names) {
            if (state == known) {
                return name;
            }
        }
        return "none";
    }

    testsupport::FakeLevelHUD m_hud;
    testsupport::FakeLevelHost m_host;
    testsupport::FakeGameMode m_mode;
};

} // namespace gametest
