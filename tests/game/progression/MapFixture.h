// The chapter map's tests' fixture: the fixture world of tests/fixtures/progression/maproot read into an engine with
// real pixels (its pictures decoded, its figure's frames written here), its map classes read through the data
// system, an interactive scene that takes the engine's mouse and keys, the application, its game services and a
// game mode as recording fakes.
#pragma once

#include "data/DataSet.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/sigslot.h"
#include "game/progression/MapKeypoint.h"
#include "game/progression/VelmarisMap.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMode.h"
#include "tools/Theme.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace progressiontest {

// Reads the fixture world into engine (its files, its pictures decoded, its figure's frames), its theme into theme
// and its map classes into set.
void loadMapWorld(testsupport::PixelTestEngine& engine, Theme& theme, DataSet& set);

class MapFixture : public testing::Test, public sigslot::HasSlots {
protected:
    MapFixture();
    ~MapFixture() override;

    // The fixture's map class of that name ("chapterselect", or "mapclass" where nothing can be picked).
    VelmarisMapClass& mapClass(const std::string& name = "chapterselect");
    // A map of the class restored from the key "velmarismap:global", hung into the scene.
    engine::Ref<VelmarisMap> makeMap(const std::string& className = "chapterselect");
    // The key the maps are restored from.
    engine::PersistKey& key() { return *m_key; }

    // One frame: the map's own update, then the scene's (screens, the figure's frames).
    void frame(VelmarisMap& map, float dt);
    // Frames of dt until the map is in state, at most limit; false when it never gets there.
    bool runUntil(VelmarisMap& map, VelmarisMap::MapState* state, float dt = 0.05f, int limit = 400);
    // A left click at a point of the screen.
    void click(int x, int y);
    void pressKey(int code);
    void onChapterSelected(const std::string& chapter);

    // The message of the engine::Exception that body raises; empty when it raises none.
    template <typename Body>
    static std::string errorOf(Body body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return std::string();
    }

    testsupport::PixelTestEngine m_engine;
    testsupport::ErrorCapture m_errors;
    engine::Ref<engine::Scene> m_scene{new engine::Scene()};
    engine::Ref<Theme> m_theme{new Theme()};
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMode m_mode;
    engine::Ref<DataSet> m_set{new DataSet("maps", 0)};
    engine::Ref<engine::PersistKey> m_appKey{m_engine.openAppPersistKey()};
    engine::Ref<engine::PersistKey> m_key{m_engine.openChildPersistKey(m_appKey.get(), "velmarismap:global")};
    std::vector<std::string> m_selected;
};

} // namespace progressiontest
