// The commenting character's tests' fixture: the characters of tests/fixtures/game/midasdude.xml read through the
// data system and made through their factory, a theme of solid pictures with a four-frame animation of 0.5 s, the
// 5 x 7 pixel font, the character's screen layout, and recording fakes of the application, its services, the game
// manager and a level played normally.
#pragma once

#include "data/DataSet.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "game/hud/MidasDude.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/tools/ThemeFixture.h"

#include <string>
#include <vector>

namespace hudtest {

class MidasDudeFixture : public toolstest::ThemeFixture {
protected:
    // Frames of 1/64 s add up exactly.
    static constexpr float kFrame = 1.0f / 64.0f;

    MidasDudeFixture();
    ~MidasDudeFixture() override;

    // The attached character of that class item.
    engine::Ref<MidasDude> make(const std::string& name);
    // One frame: the scene runs the character's screen (its animations), then the HUD updates the character.
    void step(MidasDude& dude, float dt = kFrame);
    // Frames for that long.
    void run(MidasDude& dude, float seconds);
    // What the character does: "event:NAME" or "state:NAME".
    static std::string phaseOf(const MidasDude& dude);
    // Frames for that long, with each change of phase as it happens (the first phase included).
    std::vector<std::string> trace(MidasDude& dude, float seconds);

    engine::Ref<DataSet> m_set{new DataSet("midas", 0)};
    engine::Ref<engine::Font> m_font;
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeGameLevel m_level;
};

} // namespace hudtest
