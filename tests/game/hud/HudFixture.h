// The HUD instruments' fixture: an engine with real pixels and files in memory, a theme with a twelve-frame coin
// animation and solid pictures, a game scene with the layers "main", "coins", "fx", "underhud" and "midas", a pixel
// font, and recording fakes of the application, the game manager, the shell, the level and the game objects' services.
// The random stream starts from one seed, so throws and picks replay exactly.
#pragma once

#include "engine/Container.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeShellApp.h"
#include "tests/tools/ThemeFixture.h"

#include <cstdint>
#include <string>

class VelmarisScene;
class VelmarisSceneClass;

namespace dxdriver {
class EngineSurface;
}

namespace gametest {

class HudFixture : public toolstest::ThemeFixture {
protected:
    HudFixture();
    ~HudFixture() override;

    // A picture that layouts can name as an image file.
    void addImageFile(const std::string& name, int width, int height, uint32_t pixel);
    // "<screen>" + body + "</screen>" stored as file.
    void addLayout(const std::string& file, const std::string& body);
    // Draws root at its position into a new picture and compares it with the golden PNG of that name.
    void expectGolden(engine::Component* root, int width, int height, const std::string& name);

    engine::Container* sceneLayer(const char* name);

    engine::Ref<VelmarisSceneClass> m_sceneClass;
    engine::Ref<VelmarisScene> m_scene;
    engine::Ref<engine::Font> m_font;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeShellApp m_shell;
    testsupport::FakeGameLevel m_level;
};

} // namespace gametest
