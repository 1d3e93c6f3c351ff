// The bonus level's tests' fixture: the levels and sequences of tests/fixtures/game/bonus read through the data
// system and made through their factories, a theme of solid pictures, the 5 x 7 pixel font, a game scene with the
// layers the level and its flights use, and recording fakes of the application, its services, the game manager and
// the chapter as the level's host.
#pragma once

#include "data/DataSet.h"
#include "data/classes/SceneClasses.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "game/bonus/BonusLevel.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeLevelHost.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/VelmarisScene.h"

#include <string>

namespace bonustest {

class BonusLevelFixture : public toolstest::ThemeFixture {
protected:
    // Frames of 1/64 s add up exactly.
    static constexpr float kFrame = 1.0f / 64.0f;

    BonusLevelFixture();
    ~BonusLevelFixture() override;

    // The level of that class item, started with the fake host and bound to the HUD; it is the current level.
    engine::Ref<BonusLevel> make(const std::string& name);
    // A sequence of that item played for the level, in the scene's thingy layer.
    engine::Ref<BonusLevelThingySequence> makeSequence(const std::string& name, BonusLevel& level);
    // One frame as the chapter runs it.
    void step(BonusLevel& level, float dt = kFrame);
    // Frames until the level's state is the one given; false when it does not come within the seconds.
    bool runUntil(BonusLevel& level, BonusLevel::BonusLevelState* state, float seconds);
    // A press and a release of the left button at a client point, as the engine's signals deliver them.
    void click(int x, int y);
    // The name of the level's current state; "none" without one.
    static std::string stateName(const BonusLevel& level);
    // The text of an item of the level screen; empty for a name it lacks.
    static std::string textOf(BonusLevel& level, const std::string& item);

    engine::Ref<DataSet> m_set{new DataSet("bonus", 0)};
    engine::Ref<engine::Font> m_font;
    engine::Ref<VelmarisSceneClass> m_sceneClass{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_scene;
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeLevelHost m_host;
};

} // namespace bonustest
