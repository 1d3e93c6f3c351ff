// The building tests' fixture: a small building script and its layout read into an engine with real pixels (flat
// coloured pictures), the running game, its chapter and the application as recording fakes, and the building's key
// in memory.
#pragma once

#include "data/DataSet.h"
#include "data/classes/BuildingClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "game/progression/VelmarisBuilding.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/game/FakeChapter.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tools/Theme.h"

#include <gtest/gtest.h>
#include <string>

namespace buildingtest {

// The script "hall": a base piece, time tiers at 25 and 50 %, a tier "walls" with the ranks copper and gold, bonus
// statue tiers statue_0 and statue_1 over the plinth. Its layout's main group stands at (100, 100).
extern const char* const kHallScript;
extern const char* const kHallLayout;

class BuildingFixture : public testing::Test {
protected:
    BuildingFixture();
    ~BuildingFixture() override;

    // Reads a data file of building scripts; the error text, empty when it loads.
    std::string readScript(const std::string& file, const std::string& text);
    VelmarisBuildingClass& buildingClass(const std::string& name = "hall");
    // A building of the class restored from the key "velmarisbuilding:building".
    engine::Ref<VelmarisBuilding> makeBuilding(const std::string& name = "hall");
    // Frames of dt until the building is in state, at most limit; the seconds it took, or -1.
    float runUntil(VelmarisBuilding& building, VelmarisBuilding::BuildingState* state, float dt = 0.05f,
                   int limit = 1000);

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
    engine::Ref<Theme> m_theme;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameMgr m_game;
    engine::Ref<DataSet> m_set{new DataSet("buildings", 0)};
    engine::Ref<VelmarisChapterClass> m_chapterClass{new VelmarisChapterClass()};
    engine::Ref<testsupport::FakeChapter> m_chapter;
    engine::Ref<engine::PersistKey> m_appKey{m_engine.openAppPersistKey()};
    engine::Ref<engine::PersistKey> m_key{m_engine.openChildPersistKey(m_appKey.get(), "velmarisbuilding:building")};
};

} // namespace buildingtest
