// What the game-manager tests share: the data classes of a three-chapter game in a data set, the game manager and
// fake chapters made through the data system with their keys in memory, the recording fakes of the application,
// and the manager's event log.
#pragma once

#include "data/DataSet.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeChapter.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameFrameHost.h"
#include "tests/support/game/FakeGameMode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {

// The data classes of a three-chapter game ("a", "b", "c"; bonus levels "x", "y"), a story and a hero mode, with the
// factories the game registers, in a data set pushed on the engine's data access.
struct GameWorld {
    explicit GameWorld(testsupport::TestEngine& engine);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    engine::Ref<DataSet> classes;
    engine::Ref<VelmarisGameMgrClass> gameClass;
    engine::Ref<GameModeClass> modeClass;
    // The timed mode "hero", on the same game class.
    engine::Ref<GameModeClass> heroModeClass;
    std::vector<engine::Ref<VelmarisChapterClass>> chapters;
};

class GameMgrFixture : public testing::Test {
protected:
    GameMgrFixture();
    ~GameMgrFixture() override;

    // The running game "currentgame" restored from the mode's key, as the game mode makes it; not started.
    engine::Ref<VelmarisGameMgr> restoreManager();
    // Restored and started, with the current state's start (the first chapter loads).
    engine::Ref<VelmarisGameMgr> startManager();
    testsupport::FakeChapter* chapter(VelmarisGameMgr& manager);
    // The manager's key in the store.
    engine::Ref<engine::PersistKey> gameKey();
    // One frame of dt seconds: the camera, then the manager.
    void frame(VelmarisGameMgr& manager, float dt = 0.1f);

    testsupport::TestEngine m_engine;
    GameWorld m_world{m_engine};
    engine::Ref<DataSet> m_classes = m_world.classes;
    engine::Ref<VelmarisGameMgrClass> m_gameClass = m_world.gameClass;
    engine::Ref<engine::PersistKey> m_modeKey;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameFrameHost m_host;
    testsupport::FakeGameMode m_mode;
    std::vector<std::string> m_events;

private:
    struct Recorder : sigslot::HasSlots {
        std::vector<std::string>* events = nullptr;
        void record(const std::string& event) { events->push_back(event); }
    } m_recorder;
};

} // namespace gametest
