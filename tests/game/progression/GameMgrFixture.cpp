// The game-manager fixture.
#include "tests/game/progression/GameMgrFixture.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/GameStats.h"

namespace gametest {

GameMgrFixture::GameMgrFixture() {
    m_engine.setLooseFiles(true);
    m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
    for (const char* layout : {VelmarisGameMgr::kGameOverLayout, VelmarisGameMgr::kGameOverNoHighScoreLayout,
                               "layouts/quit.xml", "layouts/endgame.xml"}) {
        m_engine.addFile(layout, "<screen/>");
    }
    VelmarisGameMgr::registerFactory();
    testsupport::FakeChapter::registerFactory();
    GameStats::registerFactory();
    VelmarisScoringEvent::registerFactory();
    m_classes = new DataSet("classes", 0);
    m_gameClass = new VelmarisGameMgrClass();
    m_gameClass->name = "std";
    m_gameClass->chapterProgression = {"a", "b", "c"};
    m_gameClass->bonusLevelProgression = {"x", "y"};
    m_gameClass->continueThresholds = {10000, 25000, 50000};
    m_gameClass->quitConfirmDialog = "layouts/quit.xml";
    m_gameClass->endGameConfirmDialog = "layouts/endgame.xml";
    m_gameClass->debugCellClasses = {"red", "green", "blue"};
    m_classes->addItem(classNameOf<VelmarisGameMgrClass>() + " / std", m_gameClass.get());
    for (const char* name : {"a", "b", "c"}) {
        engine::Ref<VelmarisChapterClass> chapterClass(new VelmarisChapterClass());
        chapterClass->name = name;
        chapterClass->description = std::string("Chapter ") + name;
        m_classes->addItem(classNameOf<VelmarisChapterClass>() + " / " + name, chapterClass.get());
        m_chapters.push_back(chapterClass);
    }
    const engine::Ref<GameStatsClass> stats(new GameStatsClass());
    stats->statKinds["coins"] = StatKind::Accumulate;
    m_classes->addItem(classNameOf<GameStatsClass>() + " / std", stats.get());
    DataAccess::instance()->pushDataSet(m_classes.get(), "");
    m_modeKey = m_engine.openAppPersistKey();
    DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, m_modeKey.get());
    m_recorder.events = &m_events;
}

GameMgrFixture::~GameMgrFixture() {
    DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, nullptr);
    DataAccess::resetInstance();
}

engine::Ref<VelmarisGameMgr> GameMgrFixture::restoreManager() {
    engine::Ref<VelmarisGameMgr> manager(
        restoreInstance<VelmarisGameMgr, VelmarisGameMgrClass>("currentgame", "std", DataAccess::kModeRoot));
    manager->eventSignal.connect(&m_recorder, &Recorder::record);
    return manager;
}

engine::Ref<VelmarisGameMgr> GameMgrFixture::startManager() {
    engine::Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    manager->startCurrentState();
    return manager;
}

testsupport::FakeChapter* GameMgrFixture::chapter(VelmarisGameMgr& manager) {
    return dynamic_cast<testsupport::FakeChapter*>(manager.getChapter());
}

engine::Ref<engine::PersistKey> GameMgrFixture::gameKey() {
    return engine::Ref<engine::PersistKey>(
        m_engine.openChildPersistKey(m_modeKey.get(), "velmarisgamemgr:currentgame"));
}

void GameMgrFixture::frame(VelmarisGameMgr& manager, float dt) {
    m_host.tick();
    manager.update(dt);
}

} // namespace gametest
