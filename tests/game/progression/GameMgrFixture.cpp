// The game-manager fixture.
#include "tests/game/progression/GameMgrFixture.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/GameMode.h"
#include "game/progression/GameStats.h"

namespace gametest {

// Builds the shared game data: an empty data-set file and a blank screen for each layout the
// manager, the mode and the game class's dialogs may open. It then registers the factories, fills
// one data set with the game, chapter, statistics and mode classes, and pushes that set on the
// data access.
GameWorld::GameWorld(testsupport::TestEngine& engine) {
    engine.setLooseFiles(true);
    engine.addFile("config/datasets.xml", "<velmarisdata/>");
    for (const char* layout : {VelmarisGameMgr::kGameOverLayout, VelmarisGameMgr::kGameOverNoHighScoreLayout,
                               GameMode::kAskNewGameLayout, "layouts/quit.xml", "layouts/endgame.xml"}) {
        engine.addFile(layout, "<screen/>");
    }
    VelmarisGameMgr::registerFactory();
    GameMode::registerFactory();
    testsupport::FakeChapter::registerFactory();
    GameStats::registerFactory();
    VelmarisScoringEvent::registerFactory();
    // Each item is keyed "<class name> / <name>". The manager's restore looks up the game class as
    // "std" under this key.
    classes = new DataSet("classes", 0);
    gameClass = new VelmarisGameMgrClass();
    gameClass->name = "std";
    gameClass->chapterProgression = {"a", "b", "c"};
    gameClass->bonusLevelProgression = {"x", "y"};
    // Tests replace these thresholds per case before restoring a manager.
    gameClass->continueThresholds = {10000, 25000, 50000};
    gameClass->quitConfirmDialog = "layouts/quit.xml";
    gameClass->endGameConfirmDialog = "layouts/endgame.xml";
    gameClass->debugCellClasses = {"red", "green", "blue"};
    classes->addItem(classNameOf<VelmarisGameMgrClass>() + " / std", gameClass.get());
    // Three chapters whose names match the chapter progression. Each gets a description "Chapter
    // <name>", which the mode is told as the game advances.
    for (const char* name : {"a", "b", "c"}) {
        engine::Ref<VelmarisChapterClass> chapterClass(new VelmarisChapterClass());
        chapterClass->name = name;
        chapterClass->description = std::string("Chapter ") + name;
        classes->addItem(classNameOf<VelmarisChapterClass>() + " / " + name, chapterClass.get());
        chapters.push_back(chapterClass);
    }
    const engine::Ref<GameStatsClass> stats(new GameStatsClass());
    stats->statKinds["coins"] = StatKind::Accumulate;
    classes->addItem(classNameOf<GameStatsClass>() + " / std", stats.get());
    modeClass = new GameModeClass();
    modeClass->name = "story";
    // Both modes map "medium" to the same "std" game class. The hero mode differs only by being
    // timed.
    modeClass->difficultyModes["medium"] = "std";
    classes->addItem(classNameOf<GameModeClass>() + " / story", modeClass.get());
    heroModeClass = new GameModeClass();
    heroModeClass->name = "hero";
    heroModeClass->difficultyModes["medium"] = "std";
    heroModeClass->timedMode = true;
    classes->addItem(classNameOf<GameModeClass>() + " / hero", heroModeClass.get());
    DataAccess::instance()->pushDataSet(classes.get(), "");
}

// Resetting the data access singleton drops the pushed data set and any persist roots, so the next
// test starts from nothing.
GameWorld::~GameWorld() {
    DataAccess::resetInstance();
}

// m_world is built before this body runs, since it is declared first. The mode root is the key the
// manager's restore reads "currentgame" from.
GameMgrFixture::GameMgrFixture() {
    m_modeKey = m_engine.openAppPersistKey();
    DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, m_modeKey.get());
    m_recorder.events = &m_events;
}

// The root is cleared before m_modeKey is released, so the data access keeps no pointer to that
// key.
GameMgrFixture::~GameMgrFixture() {
    DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, nullptr);
}

// Every event string the manager emits is appended to m_events through the recorder.
engine::Ref<VelmarisGameMgr> GameMgrFixture::restoreManager() {
    engine::Ref<VelmarisGameMgr> manager(
        restoreInstance<VelmarisGameMgr, VelmarisGameMgrClass>("currentgame", "std", DataAccess::kModeRoot));
    manager->eventSignal.connect(&m_recorder, &Recorder::record);
    return manager;
}

// startGame hands over the fake mode and must come before startCurrentState.
engine::Ref<VelmarisGameMgr> GameMgrFixture::startManager() {
    engine::Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    manager->startCurrentState();
    return manager;
}

// Yields null when the manager has no chapter or its chapter is not a FakeChapter.
testsupport::FakeChapter* GameMgrFixture::chapter(VelmarisGameMgr& manager) {
    return dynamic_cast<testsupport::FakeChapter*>(manager.getChapter());
}

// This is the child key the restored manager stores its progress under, so tests can read or seed
// its values directly.
engine::Ref<engine::PersistKey> GameMgrFixture::gameKey() {
    return engine::Ref<engine::PersistKey>(
        m_engine.openChildPersistKey(m_modeKey.get(), "velmarisgamemgr:currentgame"));
}

// The host ticks first, so the manager's update sees this frame's camera state.
void GameMgrFixture::frame(VelmarisGameMgr& manager, float dt) {
    m_host.tick();
    manager.update(dt);
}

} // namespace gametest
