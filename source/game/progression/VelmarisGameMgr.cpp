// VelmarisGameMgr: construction and life, the frame update, pause and screens, chapters and bonus levels, the ends
// of a game, and persistence. The score rules are in VelmarisGameMgrScore.cpp, the states in VelmarisGameMgrStates.cpp.
#include "game/progression/VelmarisGameMgr.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/ElementReaders.h"
#include "data/ILoadingThread.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Text.h"
#include "game/IGameAppServices.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameCheckpoint.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/progression/WorldPointRegistry.h"
#include "game/shell/VelmarisTooltip.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/SplatFactory.h"
#include "tools/Transition.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSourceFile = ".\\source\\game\\VelmarisGameMgr";
constexpr int kLoadChapterLine = 353;
constexpr int kEscapeKey = 27;
constexpr int kSpaceKey = 32;

VelmarisGameMgr* s_manager = nullptr;

// The key path below the running game's root: name itself when it already starts with the type's name.
std::string recordKeyPath(const std::string& typeName, const std::string& name) {
    return name.compare(0, typeName.size(), typeName) == 0 ? name : typeName + ":" + name;
}

bool deleteBelowGameRoot(const std::string& typeName, const std::string& name) {
    DataAccess* const access = DataAccess::peekInstance();
    if (!access) {
        return false;
    }
    engine::PersistKey* const root = access->getPersistRootSlot(DataAccess::kGameRoot).get();
    return root && root->deleteSubKey(recordKeyPath(typeName, name), true);
}

} // namespace

// ---- Life ------------------------------------------------------------------------------------------------------

VelmarisGameMgr::VelmarisGameMgr(VelmarisGameMgrClass* gameClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisGameMgrClass>(gameClass, key) {
    if (gameClass->chapterProgression.empty() || gameClass->bonusLevelProgression.empty()) {
        // Every default of the progress is the first entry of these lists: without one the game has nowhere to go.
        engine::reportError(
            kSourceFile, __LINE__, engine::kDataErrorAction,
            "The game class \"" + gameClass->name +
                "\" needs at least one entry in \"chapterprogression\" and in \"bonuslevelprogression\"");
    }
    s_manager = this;
    IVelmarisGameMgr::setInstance(this);
    DataAccess* const access = DataAccess::instance();
    access->setPersistRoot(DataAccess::kGameRoot, key);
    restoreProgress();
    m_progress.persist(getPersistKey());
    if (DataSet* const root = access->getRootDataSet()) {
        CheckpointFactory::addDefaultTo(*root);
    }
    m_thresholdPos = gameClass->continueThresholds.begin();
}

VelmarisGameMgr::~VelmarisGameMgr() {
    if (s_manager == this) {
        s_manager = nullptr;
    }
    if (IVelmarisGameMgr::getInstance() == this) {
        IVelmarisGameMgr::setInstance(nullptr);
    }
    // A window closed while the game's data set loads leaves no loading thread behind.
    if (m_loader) {
        m_loader->stopAndWait();
        m_loader = nullptr;
    }
    // The tooltips go before what they point at.
    m_shownTooltip = nullptr;
    m_tooltipQueue.clear();
    m_chapter = nullptr;
    m_hud = nullptr;
    m_splatFactory = nullptr;
    m_inGameMap = nullptr;
    m_journal = nullptr;
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        if (VelmarisScene* scene = app->getScene()) {
            for (const char* layer : {"underfx", "splats", "fx", "hud", "main", "map"}) {
                if (engine::Container* container = scene->getLayer(layer)) {
                    container->removeAllChildren();
                }
            }
            // The chapter tints the backdrops on the land; however the game ends, the next game opens its pages on
            // the sky in their own colours, as the game-over fader leaves them.
            for (const char* layer : {"background", "skybg"}) {
                if (engine::Container* container = scene->getLayer(layer)) {
                    container->setColorMode(0);
                }
            }
        }
    }
    if (DataAccess* access = DataAccess::peekInstance()) {
        access->setPersistRoot(DataAccess::kGameRoot, nullptr);
        if (m_dataSetPushed) {
            access->removeDataSetByName(getDataClass()->dataSet);
        }
    }
}

AbstractClassInstance* VelmarisGameMgr::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const gameClass = dynamic_cast<VelmarisGameMgrClass*>(&dataClass);
    return gameClass ? new VelmarisGameMgr(gameClass, key) : nullptr;
}

void VelmarisGameMgr::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisGameMgrClass>(), &VelmarisGameMgr::create);
}

VelmarisGameMgr* VelmarisGameMgr::get() {
    return s_manager;
}

void VelmarisGameMgr::startGame(IGameMode* mode) {
    m_gameMode = mode;
    connectInput();
    // A scoring event falls back on a splat of its name, so most names it is asked for are not splats: the factory
    // stays quiet about names it lacks (contentlint checks that every name fired is defined).
    m_splatFactory = new SplatFactory();
    m_splatFactory->quietMissing = true;
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        m_splatFactory->theme = app->getTheme();
    }
    for (const std::string& file : getDataClass()->splatFiles) {
        m_splatFactory->load(file);
    }
    buildSceneObjects();
    initContinueThresholds(m_progress.score);
    m_gameStats = restoreInstance<GameStats, GameStatsClass>("global", "std", DataAccess::kGameRoot);
    loadGameDataSet();
    setState(&gameInitState);
}

// The game takes the engine's keys, buttons and window changes itself for as long as it runs; the application
// forwards its focus and its land stack's pops.
void VelmarisGameMgr::connectInput() {
    engine::Engine* const engine = engine::gEngine;
    if (!engine) {
        return;
    }
    engine->keyDownSignal.connect(this, &VelmarisGameMgr::handleDebugKey);
    engine->keyUpSignal.connect(this, &VelmarisGameMgr::onDebugKeyUp);
    engine->leftDownSignal.connect(this, &VelmarisGameMgr::onMouseDown);
    engine->rightDownSignal.connect(this, &VelmarisGameMgr::onRightMouseDown);
    engine->mouseMoveSignal.connect(this, &VelmarisGameMgr::forwardMouseToLevel);
    engine->wheelSignal.connect(this, &VelmarisGameMgr::onMouseWheel);
    engine->minimizeSignal.connect(this, &VelmarisGameMgr::onWindowRestored);
    engine->maximizeSignal.connect(this, &VelmarisGameMgr::onWindowRestored);
    engine->restoreSignal.connect(this, &VelmarisGameMgr::onWindowRestored);
}

// The scene objects need the application's scene; a headless game runs without them.
void VelmarisGameMgr::buildSceneObjects() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (!scene) {
        return;
    }
    const VelmarisGameMgrClass& gameClass = *getDataClass();
    // The menu is the pause's only way back to the game: a pause without it would hold the game for good.
    m_inGameMenu = new GenericScreen(gameClass.inGameMenuLayout, app->getTheme());
    checkLayout(*m_inGameMenu, layouts::kInGameMenu.source(gameClass.name), gameClass.inGameMenuLayout);
    const engine::Ref<Transition> show(new FadeInTransition());
    const engine::Ref<Transition> hide(new FadeOutTransition(1.3f));
    m_inGameMenu->setTransitions(show.get(), hide.get());
    m_inGameMenu->actionSignal.connect(&pauseState, &PauseState::onMenuCommand);
    m_levelContainer = new engine::Container();
    m_levelContainer->setName("Level Container");
    if (engine::Container* main = scene->getLayer("main")) {
        main->addChild(m_levelContainer.get());
    }
    if (engine::Container* splats = scene->getLayer("splats")) {
        splats->addChild(m_splatFactory.get());
    }
    const engine::Ref<BuildingCompRegistry> composites(
        restoreInstance<BuildingCompRegistry, BuildingCompRegistryFactory>("local", "__default",
                                                                           DataAccess::kGameRoot));
    if (composites) {
        // The best pictures stand in only for the chapters before the one the mode names; what this game rebuilt
        // itself comes over them from its own store. A continued game's mode names the chapter played last, which
        // the game may well have finished: cutting after its own store was read would lose that chapter.
        if (BuildingCompRegistry* best = m_gameMode ? m_gameMode->getBestBuildings() : nullptr) {
            composites->copyFrom(*best);
        }
        const std::string selected = m_gameMode ? m_gameMode->getSelectedChapter() : std::string();
        if (!selected.empty()) {
            composites->truncateFrom(selected);
        }
        // A store never saved belongs to a new game: its folder may still hold an earlier game's pictures.
        if (composites->hasBeenSaved()) {
            composites->restore(false);
        }
        composites->save();
    }
    m_inGameMap =
        restoreInstance<VelmarisMap, VelmarisMapClass>("ingamemap", gameClass.mapClass, DataAccess::kGameRoot);
    if (m_inGameMap) {
        m_inGameMap->setBuildingRegistry(composites.get());
        if (engine::Container* layer = scene->getLayer("map")) {
            layer->addChild(m_inGameMap->getComponent());
        }
    }
    m_journal = restoreInstance<VelmarisJournal, VelmarisJournalClass>("journal", gameClass.journalClass,
                                                                       DataAccess::kGameRoot);
    if (m_journal) {
        if (engine::Container* layer = scene->getLayer("journal")) {
            layer->addChild(m_journal.get());
        }
    }
    buildHUD();
}

// The loader runs on its own thread; the init state polls it once a frame (never a sleep loop on the main thread)
// and loads the first chapter when the set is in. A failed load keeps its fatal report.
void VelmarisGameMgr::loadGameDataSet() {
    const std::string& name = getDataClass()->dataSet;
    if (name.empty()) {
        return;
    }
    m_loader = instantiate<ILoadingThread, DataSetLoaderClass>(name, nullptr);
    if (!m_loader) {
        fatalErrorf("CAN'T FIND DATASET \"%s\" FOR GAMEMGR", name.c_str());
    }
    m_loader->start(0);
}

bool VelmarisGameMgr::pollGameDataSet() {
    if (!m_loader) {
        return true;
    }
    if (m_loader->isWaiting()) {
        m_loader->resume();
    }
    // Finished first, then the error: a job that fails between the two reads is still reported, never taken as
    // a set that loaded.
    const bool finished = m_loader->isFinished();
    if (const std::string error = m_loader->getError(); !error.empty()) {
        fatalErrorf("%s", error.c_str());
    }
    if (!finished) {
        return false;
    }
    const engine::Ref<IVelmarisDataSet> set(m_loader->takeDataSet());
    m_loader = nullptr;
    if (auto* const dataSet = dynamic_cast<DataSet*>(set.get())) {
        DataAccess::instance()->pushDataSet(dataSet, getDataClass()->dataSet);
        m_dataSetPushed = true;
    }
    return true;
}

void VelmarisGameMgr::startCurrentState() {
    if (GameState* state = m_machine.current) {
        state->start();
    }
}

void VelmarisGameMgr::update(float dt) {
    const float scaled = timeDivisor > 0.0f ? dt / timeDivisor : dt;
    if (m_hud) {
        m_hud->update(scaled);
    }
    if (m_blurPausePending && m_machine.current && m_machine.current->canPause()) {
        requestPause();
    }
    if (m_inGameMap) {
        m_inGameMap->update(scaled);
    }
    // The character holds its quotes back while a tooltip shows, so the two never talk over each other.
    if (MidasDude* const dude = m_hud ? m_hud->getMidasDude() : nullptr) {
        dude->setQuotesAllowed(!m_shownTooltip);
    }
    updateTooltips(scaled);
    openRequestedPause();
    if (m_machine.current) {
        m_machine.current->update(scaled);
    }
    updateDeveloperCoins(scaled);
    updateGrowStarList(scaled);
}

void VelmarisGameMgr::openRequestedPause() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    const bool menuShown = m_inGameMenu && host && host->isScreenShown(m_inGameMenu.get());
    if (!m_pauseRequested || menuShown || !m_machine.current || !m_machine.current->canPause()) {
        return;
    }
    m_pauseRequested = false;
    m_blurPausePending = false;
    showScreen(this);
    if (host) {
        host->slideToRegion(skySlideTime, "sky");
    }
    skySlideTime = 1.0f;
    if (m_inGameMenu) {
        if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
            app->pushScreen(m_inGameMenu.get(), true, false, true);
        }
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->pushMusic(getDataClass()->inGameMenuMusic);
    }
    // The board's cut-out in the backdrop is measured again once the camera is back on the land.
    if (INormalGameLevel* const level = getCurrentLevel() ? getCurrentLevel()->asNormalLevel() : nullptr) {
        level->resetBackground();
    }
    logEvent("pause menu open");
}

// ---- Input -----------------------------------------------------------------------------------------------------

// The engine reports the pointer in the window's pixels; the levels place their boards and bonus items in the
// scene's camera space (below the camera's coordinate root), which the camera's slide between regions moves on the
// screen. Without a scene (a headless game) the two are the same.
engine::Vector2<int> VelmarisGameMgr::toScenePoint(const engine::Vector2<int>& point) const {
    for (engine::Component* c = m_levelContainer.get(); c; c = c->getParent()) {
        if (c->getOwnFlags() & ~c->suppressedFlags & engine::kFlagCoordinateRoot) {
            const engine::Vector2<float> root = c->getAbsolutePosition();
            return {point.x - static_cast<int>(std::floor(root.x)), point.y - static_cast<int>(std::floor(root.y))};
        }
    }
    return point;
}

void VelmarisGameMgr::onMouseDown(const engine::Vector2<int>& point) {
    const engine::Vector2<int> scenePoint = toScenePoint(point);
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (services && services->isDebugMode() && services->isCtrlHeld()) {
        services->fireEvent("bonusFx",
                            engine::Vector2<float>(static_cast<float>(scenePoint.x), static_cast<float>(scenePoint.y)));
    }
    if (m_machine.current) {
        m_machine.current->onMouseDown(scenePoint, 0);
    }
}

void VelmarisGameMgr::onRightMouseDown(const engine::Vector2<int>& point) {
    if (m_machine.current) {
        m_machine.current->onMouseDown(toScenePoint(point), 1);
    }
}

void VelmarisGameMgr::onMouseWheel(const engine::Vector2<int>& point, int delta) {
    if (m_machine.current) {
        m_machine.current->onMouseWheel(toScenePoint(point), delta);
    }
}

void VelmarisGameMgr::forwardMouseToLevel(const engine::Vector2<int>& point) {
    if (IGameLevel* level = getCurrentLevel()) {
        level->onMouseMove(toScenePoint(point));
    }
}

void VelmarisGameMgr::handleDebugKey(int key) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    const bool developerKeys = services && services->isDebugMode() && services->isCtrlHeld();
    if (developerKeys) {
        // A letter of the switch word being typed is only that.
        if (!services->isSwitchWordKey(key)) {
            handleDeveloperKey(key);
        }
        return;
    }
    if (key != kEscapeKey && key != kSpaceKey) {
        return;
    }
    if (m_machine.current && !m_machine.current->isPaused()) {
        requestPause();
    }
}

void VelmarisGameMgr::onWindowRestored() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    if (host) {
        host->finishRegionSlide();
    }
    const bool menuShown = m_inGameMenu && host && host->isScreenShown(m_inGameMenu.get());
    if (!menuShown && m_machine.current && m_machine.current->canPause()) {
        skySlideTime = 0.0001f;
        requestPause();
        update(0.1f);
    }
}

void VelmarisGameMgr::onAppFocus(bool active) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    const bool debug = services && services->isDebugMode();
    m_blurPausePending = !active && getDataClass()->autoPauseOnBlur && !debug;
}

void VelmarisGameMgr::onQuitRequest() {
    if (m_machine.current) {
        m_machine.current->onQuitRequest();
    }
}

// ---- Pause and screens -----------------------------------------------------------------------------------------

bool VelmarisGameMgr::isPaused() {
    return m_machine.current && m_machine.current->isPaused();
}

void VelmarisGameMgr::requestPause() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    if (m_inGameMenu && host && host->isScreenShown(m_inGameMenu.get())) {
        return;
    }
    if (!m_machine.current || !m_machine.current->canPause()) {
        return;
    }
    m_pauseRequested = true;
}

std::vector<VelmarisGameMgr::GameState*> VelmarisGameMgr::getStateChain() const {
    std::vector<GameState*> chain;
    for (GameState* state = m_machine.current; state;) {
        chain.push_back(state);
        auto* const overlay = dynamic_cast<SubState*>(state);
        state = overlay ? overlay->parent : nullptr;
    }
    return chain;
}

VelmarisGameMgr::GameState* VelmarisGameMgr::findPausedState() const {
    for (GameState* state : getStateChain()) {
        if (state->isPaused()) {
            return state;
        }
    }
    return nullptr;
}

// A dialog over the pause is no pause itself: the screens that open and close under it still belong to the pause
// it covers, which would otherwise never end. Over a state without a pause, a screen opens one.
void VelmarisGameMgr::showScreen(const void* handle) {
    if (m_machine.current && !findPausedState()) {
        pushOverlay(&pauseState);
    }
    if (GameState* paused = findPausedState()) {
        paused->showScreen(handle);
    }
}

void VelmarisGameMgr::closeScreen(const void* handle) {
    if (GameState* paused = findPausedState()) {
        paused->onScreenClosed(handle);
    }
}

void VelmarisGameMgr::showModalScreen(GenericScreen* screen) {
    if (!screen) {
        return;
    }
    showScreen(screen);
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        app->pushScreen(screen, false, false, true);
    }
    if (m_modalScreen) {
        m_modalScreen->actionSignal.disconnect(this);
    }
    m_modalScreen = screen;
    screen->actionSignal.connect(this, &VelmarisGameMgr::onModalScreenAction);
}

void VelmarisGameMgr::onModalScreenAction(const std::string& action) {
    if ((action == "closemodal" || action == "ok") && m_modalScreen) {
        if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
            app->popScreen(m_modalScreen.get());
        }
    }
}

void VelmarisGameMgr::onModalScreenClosed(GenericScreen* screen) {
    if (!screen || screen != m_modalScreen.get()) {
        return;
    }
    screen->actionSignal.disconnect(this);
    closeScreen(screen);
    m_modalScreen = nullptr;
}

void VelmarisGameMgr::resumeLevel() {
    closeScreen(this);
    if (IGameLevel* level = getCurrentLevel()) {
        level->startMusicNow();
    }
}

void VelmarisGameMgr::resumeGame() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    if (!host || host->getRegionDistance("sky") != 0.0f) {
        return;
    }
    if (m_inGameMenu) {
        if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
            app->popScreen(m_inGameMenu.get());
        }
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->popMusic();
    }
    host->slideToRegion(1.0f, "land");
    logEvent("resume");
    resumeLevel();
}

// ---- State switches --------------------------------------------------------------------------------------------

void VelmarisGameMgr::setState(GameState* state) {
    if (state) {
        logEvent(std::string("state ") + state->getName());
    }
    m_machine.setState(state);
}

void VelmarisGameMgr::pushOverlay(SubState* overlay) {
    logEvent(std::string("overlay ") + overlay->getName());
    m_machine.pushSubState(overlay);
}

void VelmarisGameMgr::closeOverlay(SubState& overlay) {
    logEvent(std::string("overlay closed ") + overlay.getName());
    overlay.returnToParent();
}

void VelmarisGameMgr::enterChapterIntro() {
    setState(&chapterIntroState);
}

void VelmarisGameMgr::enterInGameMap() {
    if (m_machine.current) {
        pushOverlay(&inGameMapState);
    }
}

// The quit dialog is open already when a state over it asks again (a pause that a tooltip opened over it): that
// is the second request, which quits, never a second copy of the dialog over itself.
void VelmarisGameMgr::GameState::enterQuitConfirm() {
    const std::vector<GameState*> chain = owner->getStateChain();
    if (std::find(chain.begin(), chain.end(), &owner->quitConfirmState) != chain.end()) {
        owner->quitConfirmState.onQuitRequest();
        return;
    }
    owner->pushOverlay(&owner->quitConfirmState);
}

// ---- Chapters and bonus levels ---------------------------------------------------------------------------------

size_t VelmarisGameMgr::indexOf(const std::vector<std::string>& list, const std::string& name) const {
    const auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? 0 : static_cast<size_t>(found - list.begin());
}

void VelmarisGameMgr::restoreProgress() {
    const VelmarisGameMgrClass& gameClass = *getDataClass();
    m_progress.restore(getPersistKey(), gameClass);
    m_chapterPos = indexOf(gameClass.chapterProgression, m_progress.currentChapter);
    m_bonusPos = indexOf(gameClass.bonusLevelProgression, m_progress.currentBonusLevel);
}

void VelmarisGameMgr::recountStarsAndPersist() {
    // Without a HUD the stars stay as they were counted last.
    if (ClickFrenzyMeter* const meter = m_hud ? m_hud->getClickFrenzyMeter() : nullptr) {
        m_progress.stars = meter->getFilledCount();
    }
    m_progress.persist(getPersistKey());
}

void VelmarisGameMgr::loadCurrentChapter() {
    if (!loadChapter()) {
        const std::vector<std::string>& chapters = getDataClass()->chapterProgression;
        m_chapterPos = 0;
        m_progress.currentChapter = chapters.empty() ? std::string() : chapters.front();
        if (chapters.empty() || !loadChapter()) {
            fatalErrorAt(kSourceFile, kLoadChapterLine, "CAN'T LOAD FIRST CHAPTER!");
        }
    }
    if (m_gameMode) {
        m_gameMode->setChapterDescription(m_chapter->getDescription());
    }
    setState(&chapterIntroState);
}

bool VelmarisGameMgr::loadChapter() {
    if (m_progress.currentChapter == kEnd) {
        return false;
    }
    const std::vector<std::string>& chapters = getDataClass()->chapterProgression;
    if (std::find(chapters.begin(), chapters.end(), m_progress.currentChapter) == chapters.end()) {
        // A chapter the content no longer has: the game goes on at the first chapter rather than failing at every
        // start; its stored key would name the missing class too, so it goes.
        printLog("The stored chapter \"%s\" is not in the game's chapters; starting at the first\n",
                 m_progress.currentChapter.c_str());
        deleteRunningChapterKey();
        return false;
    }
    m_chapter = restoreInstance<IVelmarisChapter, VelmarisChapterClass>(
        m_progress.chapterPersistName, m_progress.currentChapter, DataAccess::kGameRoot);
    const bool fresh = m_progress.chapterPersistName.empty();
    if (m_chapter) {
        m_progress.chapterPersistName = m_chapter->getPersistName();
    }
    // The chapter's levels belong in the game's record.
    if (auto* const chapter = dynamic_cast<VelmarisChapter*>(m_chapter.get())) {
        chapter->eventSignal.connect(this, &VelmarisGameMgr::logEvent);
    }
    {
        engine::PersistSave save(getPersistKey());
        recountStarsAndPersist();
        if (m_chapter && fresh) {
            saveCheckpoint();
        }
        save.commit();
    }
    if (m_chapter) {
        VelmarisMap* const selectMap = m_gameMode ? m_gameMode->getChapterSelectMap() : nullptr;
        if (selectMap) {
            selectMap->showKeypointForChapter(m_chapter->getName());
        }
        if (m_inGameMap) {
            m_inGameMap->setTarget(m_chapter->getMapKeypoint());
        }
        if (m_chapterJumpPending) {
            syncMapsToChapter(m_chapter->getName());
            const std::vector<std::string>& bonusLevels = getDataClass()->bonusLevelProgression;
            m_bonusPos = indexOf(bonusLevels, m_chapter->getExplicitSelectBonusLevel());
            m_progress.currentBonusLevel = bonusLevels.empty() ? std::string() : bonusLevels[m_bonusPos];
            m_chapterJumpPending = false;
            recountStarsAndPersist();
        }
    }
    logEvent("chapter loaded " + m_progress.currentChapter + (fresh ? " fresh" : " restored"));
    return m_chapter.get() != nullptr;
}

void VelmarisGameMgr::syncMapsToChapter(const std::string& chapter) {
    if (!m_inGameMap) {
        return;
    }
    BuildingCompRegistry* const best = m_gameMode ? m_gameMode->getBestBuildings() : nullptr;
    const VelmarisGameMgrClass& gameClass = *getDataClass();
    for (const std::string& earlier : gameClass.chapterProgression) {
        if (earlier == chapter) {
            break;
        }
        m_inGameMap->importChapterBuilding(earlier, best);
    }
    VelmarisMap* const selectMap = m_gameMode ? m_gameMode->getChapterSelectMap() : nullptr;
    if (!selectMap || !m_chapter) {
        return;
    }
    // The maps keep their bonus levels lower-cased.
    const std::set<std::string>& reached = selectMap->getBonusLevels();
    const std::vector<std::string>& bonusLevels = gameClass.bonusLevelProgression;
    const size_t own = indexOf(bonusLevels, m_chapter->getExplicitSelectBonusLevel());
    for (size_t i = 0; i < own; ++i) {
        if (reached.count(engine::toLowerCopy(bonusLevels[i])) != 0) {
            m_inGameMap->addBonusLevel(bonusLevels[i]);
        }
    }
}

void VelmarisGameMgr::jumpToChapter(const std::string& name) {
    m_chapterJumpPending = true;
    restoreProgress();
    m_progress.currentChapter = name;
    engine::PersistSave save(getPersistKey());
    if (m_gameMode) {
        m_gameMode->setLastChapterPlayed(name);
    }
    recountStarsAndPersist();
    save.commit();
    restoreProgress();
}

void VelmarisGameMgr::advanceChapter() {
    if (!m_chapter) {
        return;
    }
    const std::vector<std::string>& chapters = getDataClass()->chapterProgression;
    engine::PersistSave save(getPersistKey());
    if (m_chapter->isSuccess()) {
        if (m_chapterPos < chapters.size()) {
            ++m_chapterPos;
        }
        m_progress.currentChapter = m_chapterPos < chapters.size() ? chapters[m_chapterPos] : kEnd;
        describeCurrentChapter();
    }
    m_chapter->resetProgress();
    deleteRunningChapterKey();
    if (m_inGameMap) {
        m_inGameMap->commitPendingKeypoint();
    }
    if (VelmarisMap* selectMap = m_gameMode ? m_gameMode->getChapterSelectMap() : nullptr) {
        selectMap->commitPendingKeypoint();
    }
    recountStarsAndPersist();
    save.commit();
    logEvent("advance to " + m_progress.currentChapter);
}

// The continue question names the chapter that Continue opens: a game left on the map between two chapters stands on
// the next one, whose words it shows; past the last chapter there is none to name.
void VelmarisGameMgr::describeCurrentChapter() {
    if (!m_gameMode) {
        return;
    }
    const VelmarisChapterClass* const next =
        isPastLastChapter() ? nullptr : ::getDataClass<VelmarisChapterClass>(m_progress.currentChapter);
    m_gameMode->setChapterDescription(next ? next->description : std::string());
}

bool VelmarisGameMgr::isPastLastChapter() const {
    return m_chapterPos >= getDataClass()->chapterProgression.size();
}

std::string VelmarisGameMgr::getCurrentBonusLevel() const {
    const std::vector<std::string>& bonusLevels = getDataClass()->bonusLevelProgression;
    return m_bonusPos < bonusLevels.size() ? bonusLevels[m_bonusPos] : std::string();
}

void VelmarisGameMgr::advanceBonusLevel() {
    const std::vector<std::string>& bonusLevels = getDataClass()->bonusLevelProgression;
    if (m_bonusPos < bonusLevels.size()) {
        ++m_bonusPos;
    }
    m_progress.currentBonusLevel = m_bonusPos < bonusLevels.size() ? bonusLevels[m_bonusPos] : kEnd;
    recountStarsAndPersist();
}

void VelmarisGameMgr::addBonusLevelToMaps(const std::string& name) {
    if (VelmarisMap* selectMap = m_gameMode ? m_gameMode->getChapterSelectMap() : nullptr) {
        selectMap->addBonusLevel(name);
    }
    if (m_inGameMap) {
        m_inGameMap->addBonusLevel(name);
    }
    advanceBonusLevel();
}

void VelmarisGameMgr::releaseChapter() {
    m_chapter = nullptr;
}

void VelmarisGameMgr::deleteRunningChapterKey() {
    if (!m_progress.chapterPersistName.empty()) {
        deleteChapterKey(m_progress.chapterPersistName);
    }
    m_progress.chapterPersistName.clear();
}

// ---- Ends of a game --------------------------------------------------------------------------------------------

// One save: the high score, the lost chapter's key, the checkpoint restore and the forgotten running game land
// together, so closing the window on the game-over screen neither brings the lost game back nor loses the score.
void VelmarisGameMgr::gameOver() {
    logEvent("game over");
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    const bool timed = IGameMode::isTimedMode();
    // The game's own score decides the screen, before the checkpoint takes it back and before the table holds it.
    gameOverState.highScoreEarned = host && host->isHighScore(m_progress.score, timed);
    {
        engine::PersistSave save(getPersistKey());
        if (host) {
            host->addHighScore(host->getCurrentUserName(), m_progress.score, !timed);
        }
        if (m_chapter) {
            m_chapter->resetProgress();
        }
        deleteRunningChapterKey();
        restoreCheckpoint();
        if (m_gameMode) {
            m_gameMode->newGame();
            m_gameMode->setAlwaysChapterSelect(true);
        }
        save.commit();
    }
    setState(&gameOverState);
}

void VelmarisGameMgr::gameComplete() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    engine::PersistSave save(getPersistKey());
    if (host) {
        host->addHighScore(host->getCurrentUserName(), m_progress.score, !IGameMode::isTimedMode());
    }
    logEvent("game complete");
    if (m_gameMode) {
        m_gameMode->newGame();
        m_gameMode->setAlwaysChapterSelect(true);
    }
    if (m_chapter) {
        m_chapter->resetProgress();
    }
    deleteRunningChapterKey();
    save.commit();
}

void VelmarisGameMgr::endGame() {
    engine::PersistSave save(getPersistKey());
    if (m_gameMode) {
        m_gameMode->newGame();
        m_gameMode->setAlwaysChapterSelect(true);
    }
    if (m_chapter) {
        m_chapter->resetProgress();
    }
    deleteRunningChapterKey();
    save.commit();
}

// ---- Persistence and the checkpoint ----------------------------------------------------------------------------

void VelmarisGameMgr::saveAll() {
    engine::PersistSave save(getPersistKey());
    if (WorldPointRegistry* points = m_gameMode ? m_gameMode->getWorldPoints() : nullptr) {
        points->save();
    }
    recountStarsAndPersist();
    save.commit();
}

void VelmarisGameMgr::saveCheckpoint() {
    m_checkpoint = restoreInstance<GameCheckpoint, CheckpointFactory>("save", "__default", DataAccess::kGameRoot);
    if (!m_checkpoint) {
        return;
    }
    engine::PersistSave save(getPersistKey());
    m_progress.checkpoint = m_checkpoint->getPersistKey() ? m_checkpoint->getPersistKey()->getName() : std::string();
    m_checkpoint->score = m_progress.score;
    m_checkpoint->continues = m_progress.continues;
    m_checkpoint->currentChapter = m_progress.currentChapter;
    m_checkpoint->stars = m_progress.stars;
    m_checkpoint->currentBonusLevel = m_progress.currentBonusLevel;
    m_checkpoint->persist();
    m_progress.persist(getPersistKey());
    save.commit();
    logEvent("checkpoint saved " + m_progress.currentChapter);
}

void VelmarisGameMgr::restoreCheckpoint() {
    if (!m_checkpoint) {
        m_checkpoint = restoreInstance<GameCheckpoint, CheckpointFactory>("save", "__default", DataAccess::kGameRoot);
    }
    if (!m_checkpoint) {
        return;
    }
    engine::PersistSave save(getPersistKey());
    m_progress.score = m_checkpoint->score;
    initContinueThresholds(m_progress.score);
    m_progress.chapterPersistName.clear();
    m_progress.continues = m_checkpoint->continues;
    m_progress.currentChapter = m_checkpoint->currentChapter;
    m_progress.stars = m_checkpoint->stars;
    m_progress.currentBonusLevel = m_checkpoint->currentBonusLevel;
    m_progress.persist(getPersistKey());
    if (engine::PersistKey* key = m_checkpoint->getPersistKey()) {
        deleteCheckpointKey(key->getName());
    }
    m_checkpoint = nullptr;
    save.commit();
    logEvent("checkpoint restored " + m_progress.currentChapter + " score " + std::to_string(m_progress.score));
}

bool VelmarisGameMgr::deleteChapterKey(const std::string& name) {
    return deleteBelowGameRoot(classNameOf<IVelmarisChapter>(), name);
}

bool VelmarisGameMgr::deleteCheckpointKey(const std::string& name) {
    return deleteBelowGameRoot(classNameOf<GameCheckpoint>(), name);
}

// ---- Other services --------------------------------------------------------------------------------------------

IGameLevel* VelmarisGameMgr::getCurrentLevel() {
    return m_chapter ? m_chapter->getLevel() : nullptr;
}

GameModeClass* VelmarisGameMgr::getGameModeClass() {
    return m_gameMode ? m_gameMode->getGameModeClass() : nullptr;
}

IVelmarisGameMgr* VelmarisGameMgr::getTooltipHost() {
    if (m_machine.current) {
        return m_machine.current->getTooltipHost();
    }
    return this;
}

void VelmarisGameMgr::setWorldPoints(const std::string& name, int value) {
    WorldPointRegistry* const points = m_gameMode ? m_gameMode->getWorldPoints() : nullptr;
    if (m_chapter && points) {
        points->getGroup(m_chapter->getName())[name] = value;
    }
}

void VelmarisGameMgr::addStat(const std::string& name, float value) {
    if (m_chapter) {
        if (GameStats* stats = m_chapter->getStats()) {
            stats->addValue(name, value);
        }
    }
    if (m_gameStats) {
        m_gameStats->addValue(name, value);
    }
}

void VelmarisGameMgr::addStats(const std::string& names, float value) {
    std::set<std::string> list;
    splitList(false, list, names);
    for (const std::string& name : list) {
        addStat(name, value);
    }
}

std::string VelmarisGameMgr::getNextDebugCellClass(int& index) {
    const std::vector<std::string>& classes = getDataClass()->debugCellClasses;
    if (classes.empty()) {
        engine::reportError(kSourceFile, __LINE__, engine::kDataErrorAction,
                            "The game class \"" + getDataClass()->name + "\" has no \"debugcellclasses\"");
    }
    const int count = static_cast<int>(classes.size());
    const int at = index < 0 || index >= count ? count - 1 : index;
    index = (at + 1) % count;
    return classes[static_cast<size_t>(at)];
}

GameStatsScreen* VelmarisGameMgr::getStatsScreen(const std::string& name) {
    return instantiate<GameStatsScreen, GameStatsScreenClass>(name, nullptr);
}

int VelmarisGameMgr::getProgressValue(const std::string& name, int fallback) {
    if (name == "quillamoorstars") {
        return m_progress.stars;
    }
    if (name == "score") {
        return m_progress.score;
    }
    if (name == "continues") {
        return m_progress.continues;
    }
    return fallback;
}

void VelmarisGameMgr::setProgressValue(const std::string& name, int value) {
    if (name == "quillamoorstars") {
        m_progress.stars = value;
    } else if (name == "score") {
        m_progress.score = value;
    } else if (name == "continues") {
        m_progress.continues = value;
    }
}
