// The game manager's states: the main line from a chapter's intro through play and outro to the map and the next
// chapter or the game-over screen, and the overlays over them (pause, in-game map, the quit and end-game dialogs).
#include "data/ElementReaders.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistSave.h"
#include "engine/UpdateContext.h"
#include "game/IGameAppServices.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/IGameLevel.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisTooltip.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/VelmarisScene.h"

#include <algorithm>

namespace {

// The backdrop's colour rises this much a second; the fader's last step is long enough to reach white.
constexpr float kRiseSpeed = 3.0f;
// Passed as dt, it raises each channel by 3 × 500 = 1500, which step's std::min clamps to 1.0, so
// any start colour ends at full white whenever step runs at all.
constexpr float kFinalStep = 500.0f;

// Returns the frame host singleton, which may be null; slideTo and restsAt below check for that.
IGameFrameHost* host() {
    return IGameFrameHost::getInstance();
}

void slideTo(float time, const char* region) {
    if (IGameFrameHost* frameHost = host()) {
        frameHost->slideToRegion(time, region);
    }
}

// True when the camera sits exactly on the region, at distance 0.0f. With no frame host it reports
// true, so a state waiting on a slide moves on instead of waiting forever.
bool restsAt(const char* region) {
    IGameFrameHost* const frameHost = host();
    return !frameHost || frameHost->getRegionDistance(region) == 0.0f;
}

// Drops this receiver's connections on the journal's five signals. Page links made with the
// journal itself as receiver are not touched here, which is why the exit methods disconnect those
// separately.
void disconnectJournal(VelmarisJournal* journal, sigslot::HasSlots* receiver) {
    if (!journal) {
        return;
    }
    journal->closedSignal.disconnect(receiver);
    journal->openedSignal.disconnect(receiver);
    journal->closeRequestSignal.disconnect(receiver);
    journal->pageUpSignal.disconnect(receiver);
    journal->pageDownSignal.disconnect(receiver);
}

// An overlay over a journal state takes the journal's input while it is open.
void setJournalInput(VelmarisGameMgr& game, bool on) {
    if (VelmarisJournal* journal = game.getJournal()) {
        journal->setInteractive(on);
    }
}

} // namespace

// ---- GameInitState ---------------------------------------------------------------------------------------------

void VelmarisGameMgr::GameInitState::start() {
    // Polls once at once, so a data set that is already available loads the chapter in this same
    // call rather than a frame later.
    startPending = true;
    update(0.0f);
}

void VelmarisGameMgr::GameInitState::update(float) {
    // startPending makes the chapter load happen once; while pollGameDataSet reports false, the
    // state polls again each frame.
    if (startPending && owner->pollGameDataSet()) {
        startPending = false;
        owner->loadCurrentChapter();
    }
}

// ---- ChapterIntroState -----------------------------------------------------------------------------------------

void VelmarisGameMgr::ChapterIntroState::enter() {
    // Score multipliers are switched on here and switched off again by the outro once its journal
    // opens.
    owner->setScoreMultipliersActive(true);
    IVelmarisChapter* const chapter = owner->getChapter();
    IGameMode* const mode = owner->getGameMode();
    // The chapter is required and used without a check; only the game mode and its select map may
    // be absent.
    if (mode) {
        mode->setChapterDescription(chapter->getDescription());
        if (VelmarisMap* selectMap = mode->getChapterSelectMap()) {
            selectMap->showKeypointForChapter(chapter->getName());
        }
    }
    // These flags are reset on each entry, since the same state object runs the intro of every
    // chapter.
    landingStarted = false;
    introDone = false;
    // The chapter's first data load on the loading thread; update polls them once a frame instead of holding the
    // main thread in a sleep loop.
    chapter->startLoading();
    preDataPending = true;
}

// Called once from update after the pre-data load ends. It loads the rest, shows the loading
// screen, adds the chapter's scene object to the level container and queues the intro pages. Each
// early return sets introDone, so update goes straight on to landing.
void VelmarisGameMgr::ChapterIntroState::beginIntro() {
    IVelmarisChapter* const chapter = owner->getChapter();
    chapter->loadData();
    chapter->showLoadingScreen();
    if (owner->m_levelContainer) {
        if (engine::Component* sceneObject = chapter->getSceneObject()) {
            owner->m_levelContainer->addChild(sceneObject);
        }
    }
    const int pages = chapter->getIntroJournalPageCount();
    VelmarisJournal* const journal = owner->getJournal();
    // Timed mode, a chapter without intro pages, or a missing journal skip the intro pages
    // entirely.
    if (IGameMode::isTimedMode() || pages <= 0 || !journal) {
        introDone = true;
        return;
    }
    slideTo(1.5f, "sky");
    const LayoutSource source = LayoutSource::key("CHAPTER", chapter->getName(), "introjournalpages");
    // Only page 0 is added with the flag set; with 3 pages the calls pass true, false, false.
    for (int i = 0; i < pages; ++i) {
        journal->addPageByName(chapter->getIntroJournalPage(i), i == 0, source);
    }
    // A later chapter's intro pages are only added, not shown, and the intro counts as done at
    // once.
    if (!chapter->isFirstLevel()) {
        introDone = true;
        return;
    }
    // Only the first level waits on the player: the journal's close ends the intro, and a close
    // request closes it. The page links use the journal as receiver, so exit disconnects them by
    // that receiver.
    journal->closedSignal.connect(this, &ChapterIntroState::onJournalClosed);
    journal->closeRequestSignal.connect(this, &ChapterIntroState::onJournalCloseRequest);
    journal->pageUpSignal.connect(journal, &VelmarisJournal::pageUp);
    journal->pageDownSignal.connect(journal, &VelmarisJournal::pageDown);
    journal->show();
}

// Only closedSignal is dropped here; the other connections stay until exit calls
// disconnectJournal.
void VelmarisGameMgr::ChapterIntroState::onJournalClosed() {
    introDone = true;
    if (VelmarisJournal* journal = owner->getJournal()) {
        journal->closedSignal.disconnect(this);
    }
}

void VelmarisGameMgr::ChapterIntroState::onJournalCloseRequest() {
    if (VelmarisJournal* journal = owner->getJournal()) {
        journal->close();
    }
}

void VelmarisGameMgr::ChapterIntroState::update(float dt) {
    IVelmarisChapter* const chapter = owner->getChapter();
    // The chapter is updated every frame of the intro, also while its data is still loading.
    chapter->update(dt);
    // First phase: wait for the pre-data, then run beginIntro exactly once.
    if (preDataPending) {
        if (!chapter->isPreDataLoaded()) {
            return;
        }
        preDataPending = false;
        beginIntro();
    }
    // Last phase: once the slide to the land has started, wait for the camera to arrive, then
    // switch to play.
    if (landingStarted) {
        // The slide to the playing field has ended.
        if (restsAt("land")) {
            owner->setState(&owner->playState);
        }
        return;
    }
    // Middle phase: wait until the journal is done and all data is loaded.
    if (!introDone || !chapter->isDataLoaded()) {
        return;
    }
    // setupBuilding runs only once, because landingStarted is set right after and the branch above
    // returns on later frames.
    chapter->setupBuilding();
    // A finished chapter lands too: its intro card and closing screen wait for the player on the land, where a
    // camera left on the sky would never show them.
    slideTo(1.0f, "land");
    landingStarted = true;
}

// Each way out of the intro disconnects the journal slots, stops the music and starts the chapter
// through beginChapter.
void VelmarisGameMgr::ChapterIntroState::exit() {
    disconnectJournal(owner->getJournal(), this);
    if (VelmarisJournal* journal = owner->getJournal()) {
        journal->pageUpSignal.disconnect(journal);
        journal->pageDownSignal.disconnect(journal);
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->stopMusic();
    }
    owner->getChapter()->beginChapter();
}

void VelmarisGameMgr::ChapterIntroState::suspend() {
    setJournalInput(*owner, false);
}

void VelmarisGameMgr::ChapterIntroState::resume() {
    setJournalInput(*owner, true);
}

// ---- PlayState -------------------------------------------------------------------------------------------------

void VelmarisGameMgr::PlayState::enter() {
    if (IGameMode* mode = owner->getGameMode()) {
        mode->setChapterDescription(owner->getChapter()->getDescription());
    }
}

void VelmarisGameMgr::PlayState::update(float dt) {
    // Play time adds up on the current user profile each frame of play; with no user it is not
    // counted.
    if (VelmarisUserData* user = VelmarisUserData::getCurrent()) {
        user->userTime += dt;
    }
    IVelmarisChapter* const chapter = owner->getChapter();
    chapter->update(dt);
    // Play ends when the chapter reports done: success leads to the outro, anything else to
    // gameOver.
    if (!chapter->isDone()) {
        return;
    }
    if (chapter->isSuccess()) {
        owner->setState(&owner->chapterOutroState);
    } else {
        owner->gameOver();
    }
}

// Integer mouse points are converted to floats for the chapter; (120, 45) becomes (120.0f, 45.0f).
void VelmarisGameMgr::PlayState::onMouseDown(const engine::Vector2<int>& point, int button) {
    owner->getChapter()->onMouseDown({static_cast<float>(point.x), static_cast<float>(point.y)}, button);
}

void VelmarisGameMgr::PlayState::onMouseWheel(const engine::Vector2<int>& point, int delta) {
    owner->getChapter()->onMouseWheel({static_cast<float>(point.x), static_cast<float>(point.y)}, delta);
}

// Pausing is allowed when there is no current level, or when the level reports its state as
// active.
bool VelmarisGameMgr::PlayState::canPause() {
    IGameLevel* const level = owner->getCurrentLevel();
    return !level || level->isStateActive();
}

// ---- PauseState ------------------------------------------------------------------------------------------------

// The level's play sets frenzy-allowed again from its own rule; one short tick lets the meter take the change in
// before the paused HUD stops updating it.
void VelmarisGameMgr::PauseState::enter() {
    // The timer stops here, and exit does not restart it.
    owner->stopGameTimer();
    if (VelmarisHUD* hud = owner->getHUD()) {
        hud->setFrenzyAllowed(false);
        if (ClickFrenzyMeter* meter = hud->getClickFrenzyMeter()) {
            meter->update(0.01f);
        }
    }
    // Listeners get true here; exit emits false to match.
    owner->pausedSignal.emit(true);
}

void VelmarisGameMgr::PauseState::exit() {
    owner->pausedSignal.emit(false);
}

// Each paused frame refreshes the chapter's background tint.
void VelmarisGameMgr::PauseState::update(float) {
    if (IVelmarisChapter* chapter = owner->getChapter()) {
        chapter->updateBackgroundTint();
    }
    // The pause closes itself only when handles is empty and the camera rests on the land. A held
    // handle or a camera away from the land keeps it open.
    if (handles.empty() && restsAt("land")) {
        owner->closeOverlay(*this);
    }
}

// Clicks pass on to the state under the pause, when there is one.
void VelmarisGameMgr::PauseState::onMouseDown(const engine::Vector2<int>& point, int button) {
    if (parent) {
        parent->onMouseDown(point, button);
    }
}

// Actions that match none of these branches are ignored.
void VelmarisGameMgr::PauseState::onMenuCommand(const std::string& action) {
    if (action == "quitgame") {
        // quitgame asks first: the end-game confirmation is pushed over the pause.
        owner->pushOverlay(&owner->endGameConfirmState);
    } else if (action == "resumegame" || action == "ok" || action == "escapekey") {
        // The menu's escape key closes the pause as its "ok" does.
        owner->resumeGame();
    } else if (action == "showmap") {
        owner->enterInGameMap();
    } else if (action == "optionsmenu") {
        // The options open over the menu, which stays under them: the pause holds until the player plays on.
        if (IGameFrameHost* frameHost = host()) {
            frameHost->showOptionsScreen();
        }
    }
}

// ---- ChapterOutroState -----------------------------------------------------------------------------------------

void VelmarisGameMgr::ChapterOutroState::enter() {
    // All per-visit flags and the screen queue are reset, since the same state object serves every
    // chapter's outro.
    closeRequested = false;
    pageDownRequested = false;
    currentStarted = false;
    finished = false;
    currentScreen = nullptr;
    queuedScreens.clear();
    IVelmarisChapter* const chapter = owner->getChapter();
    VelmarisJournal* const journal = owner->getJournal();
    const int pages = chapter->getOutroJournalPageCount();
    // With no outro pages or no journal, the outro finishes at once, saving and moving on through
    // finish.
    if (pages <= 0 || !journal) {
        finish();
        return;
    }
    // In timed mode beginIntro adds no intro pages, and the journal is emptied here before the
    // outro pages go in.
    if (IGameMode::isTimedMode()) {
        journal->clearPages();
    }
    slideTo(1.0f, "sky");
    const std::string prefix = kStatScreenPrefix;
    // Names starting with kStatScreenPrefix become statistics screens named by the rest of the
    // name (prefix followed by "postchapter" gives "postchapter"); other names are added as plain
    // pages.
    for (int i = 0; i < pages; ++i) {
        const std::string name = chapter->getOutroJournalPage(i);
        if (name.compare(0, prefix.size(), prefix) != 0) {
            journal->addPageByName(name, i == 0, LayoutSource::key("CHAPTER", chapter->getName(), "outrojournalpages"));
            continue;
        }
        const std::string screenName = name.substr(prefix.size());
        // A named screen that the manager cannot supply is skipped and gets no page.
        const engine::Ref<GameStatsScreen> screen(owner->getStatsScreen(screenName));
        if (!screen) {
            continue;
        }
        // postchapter shows this chapter's stats under its description; every other screen shows
        // the whole game's stats.
        if (screenName == "postchapter") {
            screen->setStats(chapter->getStats());
            screen->setTitle(chapter->getDescription());
        } else {
            screen->setStats(owner->getGameStats());
        }
        journal->addPage(screen.get(), i == 0);
        // Each screen found is queued in page order, and the first one found is also made current
        // at once.
        queuedScreens.push_back(screen);
        if (!currentScreen) {
            currentScreen = screen;
        }
    }
    // closedSignal goes straight to finish, so a journal closed any way ends the outro. Page down
    // goes through onPageDown so it can wait for a counting screen.
    journal->openedSignal.connect(this, &ChapterOutroState::onJournalOpened);
    journal->closedSignal.connect(this, &ChapterOutroState::finish);
    journal->closeRequestSignal.connect(this, &ChapterOutroState::onCloseRequest);
    journal->pageUpSignal.connect(journal, &VelmarisJournal::pageUp);
    journal->pageDownSignal.connect(this, &ChapterOutroState::onPageDown);
    journal->show();
}

void VelmarisGameMgr::ChapterOutroState::onJournalOpened() {
    owner->setScoreMultipliersActive(false);
}

// While statistics screens are queued "ok" pages down; a counting screen is sped up tenfold.
void VelmarisGameMgr::ChapterOutroState::onCloseRequest() {
    if (!queuedScreens.empty()) {
        pageDownRequested = true;
        closeRequested = false;
    } else {
        closeRequested = true;
        pageDownRequested = false;
    }
    // Speeding up leaves the request pending; update carries it out once the counting stops.
    if (currentScreen && currentScreen->isPlaying()) {
        currentScreen->setSpeed(10.0f);
    }
}

// The page turn is deferred to update, which turns the page only when no screen is counting; a
// page-down also cancels a pending close.
void VelmarisGameMgr::ChapterOutroState::onPageDown() {
    closeRequested = false;
    pageDownRequested = true;
    if (currentScreen && currentScreen->isPlaying()) {
        currentScreen->setSpeed(10.0f);
    }
}

// Each frame: take the next queued screen when the current one is done, carry out a deferred page
// turn, then handle a close request.
void VelmarisGameMgr::ChapterOutroState::update(float) {
    VelmarisJournal* const journal = owner->getJournal();
    if (!journal) {
        return;
    }
    // A null or finished current screen is replaced by the queue's front, and currentStarted is
    // reset so the new screen is scrolled to once.
    if (!currentScreen || currentScreen->isFinished()) {
        currentScreen = nullptr;
        currentStarted = false;
        if (!queuedScreens.empty()) {
            currentScreen = queuedScreens.front();
            queuedScreens.pop_front();
            if (!currentScreen) {
                fatalErrorf("QUEUED STAT SCREEN IS NULL!");
            }
        }
    }
    // While the current screen is playing, both the page turn and the close wait.
    const bool counting = currentScreen && currentScreen->isPlaying();
    if (pageDownRequested && !counting) {
        journal->pageDown();
        pageDownRequested = false;
    }
    if (!closeRequested) {
        return;
    }
    // A close ends the outro once no screen is current or the current one is finished. Otherwise
    // the journal scrolls once to the current screen, and the close stays pending.
    if (!currentScreen || currentScreen->isFinished()) {
        closeRequested = false;
        journal->close();
        finish();
    } else if (!counting && !currentStarted) {
        journal->scrollToPage(currentScreen.get());
        currentStarted = true;
    }
}

void VelmarisGameMgr::ChapterOutroState::finish() {
    // Guards against a second run: finish is reached from enter, from the journal's closedSignal,
    // and from update right after journal->close().
    if (finished) {
        return;
    }
    finished = true;
    // The journal signals are dropped before the state changes.
    if (VelmarisJournal* journal = owner->getJournal()) {
        journal->closedSignal.disconnect(this);
        journal->openedSignal.disconnect(this);
    }
    // One save: a kill in between would continue in the next chapter without the finished one's pages, or, past the
    // last chapter, continue a game whose chapter is "__end" from the first chapter with its score never entered.
    bool complete = false;
    {
        // The save object lives for this block; commit is its last step, after the advance, the
        // unlocked pages and, past the last chapter, gameComplete.
        engine::PersistSave save(owner->getPersistKey());
        owner->advanceChapter();
        recordPagesRead();
        // Read after the advance, so finishing the last chapter gives true here.
        complete = owner->isPastLastChapter();
        if (complete) {
            owner->gameComplete();
        }
        save.commit();
    }
    // A completed game returns to the title with true, the flag GameOverState passes when its
    // high-score table should open; otherwise the map follows.
    if (complete) {
        if (IGameFrameHost* frameHost = host()) {
            frameHost->returnToTitle(true);
        }
        return;
    }
    owner->setState(&owner->mapState);
}

// Unlocks each intro and outro page name of the current chapter in the journal, statistics-screen
// names included; with no journal or chapter it does nothing.
void VelmarisGameMgr::ChapterOutroState::recordPagesRead() {
    VelmarisJournal* const journal = owner->getJournal();
    IVelmarisChapter* const chapter = owner->getChapter();
    if (!journal || !chapter) {
        return;
    }
    for (int i = 0; i < chapter->getIntroJournalPageCount(); ++i) {
        journal->unlockPage(chapter->getIntroJournalPage(i));
    }
    for (int i = 0; i < chapter->getOutroJournalPageCount(); ++i) {
        journal->unlockPage(chapter->getOutroJournalPage(i));
    }
}

// pageDown was connected to this state, so disconnectJournal covers it; only pageUp, connected to
// the journal, needs its own call.
void VelmarisGameMgr::ChapterOutroState::exit() {
    VelmarisJournal* const journal = owner->getJournal();
    disconnectJournal(journal, this);
    if (journal) {
        journal->pageUpSignal.disconnect(journal);
    }
    // Emptying the level container removes the chapter's scene object that beginIntro added, along
    // with every other child.
    if (owner->m_levelContainer) {
        owner->m_levelContainer->removeAllChildren();
    }
    // A finished outro recorded its pages with the chapter's advance.
    if (!finished) {
        recordPagesRead();
    }
}

void VelmarisGameMgr::ChapterOutroState::suspend() {
    setJournalInput(*owner, false);
}

void VelmarisGameMgr::ChapterOutroState::resume() {
    setJournalInput(*owner, true);
}

// ---- MapState --------------------------------------------------------------------------------------------------

void VelmarisGameMgr::MapState::enter() {
    VelmarisMap* const map = owner->getInGameMap();
    if (!map) {
        // Without the map (a headless game) the next chapter follows at once.
        onMapRevealed();
        onMapClosed();
        return;
    }
    // The map's three signals drive this state: shown moves the map's own state on, revealed swaps
    // in the next chapter, and closed enters its intro.
    map->shownSignal.connect(this, &MapState::onMapShown);
    map->revealedSignal.connect(this, &MapState::onMapRevealed);
    map->closedSignal.connect(this, &MapState::onMapClosed);
    if (IVelmarisChapter* chapter = owner->getChapter()) {
        map->resetChapterKeypoint(chapter->getName());
    }
    map->show();
}

// Moves the map's state on once, as soon as the map is on screen.
void VelmarisGameMgr::MapState::onMapShown() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        if (VelmarisMap::MapState* state = map->getState()) {
            state->advance();
        }
    }
}

// Disconnects itself first, so the chapter is swapped only once even if revealedSignal fires
// again.
void VelmarisGameMgr::MapState::onMapRevealed() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->revealedSignal.disconnect(this);
    }
    // The old chapter is released before the next one loads. Without a map, enter calls this
    // before onMapClosed, so in that case the intro also starts with the next chapter.
    owner->releaseChapter();
    owner->loadChapter();
}

void VelmarisGameMgr::MapState::onMapClosed() {
    owner->enterChapterIntro();
}

// Disconnects all three map signals; revealed may already have been dropped by onMapRevealed.
void VelmarisGameMgr::MapState::exit() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->shownSignal.disconnect(this);
        map->revealedSignal.disconnect(this);
        map->closedSignal.disconnect(this);
    }
}

// An overlay over the map makes its component ignore input until resume.
void VelmarisGameMgr::MapState::suspend() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->getComponent()->setInteractive(false);
    }
}

void VelmarisGameMgr::MapState::resume() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->getComponent()->setInteractive(true);
    }
}

// ---- InGameMapState --------------------------------------------------------------------------------------------

void VelmarisGameMgr::InGameMapState::enter() {
    // The in-game menu under the map takes no input while the map is shown; exit gives it back.
    if (GenericScreen* menu = owner->getInGameMenu()) {
        menu->setInteractive(false);
    }
    VelmarisMap* const map = owner->getInGameMap();
    if (!map) {
        // Nothing to show: the overlay closes on its first frame.
        closePending = true;
        return;
    }
    closePending = false;
    map->show();
    map->closedSignal.connect(this, &InGameMapState::onMapClosed);
}

// With no map, the overlay closes here on its first update rather than in enter.
void VelmarisGameMgr::InGameMapState::update(float) {
    if (closePending) {
        closePending = false;
        owner->closeOverlay(*this);
    }
}

// Closing the map closes this overlay.
void VelmarisGameMgr::InGameMapState::onMapClosed() {
    owner->closeOverlay(*this);
}

void VelmarisGameMgr::InGameMapState::exit() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->closedSignal.disconnect(this);
    }
    if (GenericScreen* menu = owner->getInGameMenu()) {
        menu->setInteractive(true);
    }
}

void VelmarisGameMgr::InGameMapState::suspend() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->getComponent()->setInteractive(false);
    }
}

void VelmarisGameMgr::InGameMapState::resume() {
    if (VelmarisMap* map = owner->getInGameMap()) {
        map->getComponent()->setInteractive(true);
    }
}

// ---- QuitConfirmState ------------------------------------------------------------------------------------------

namespace {

// While the quit question is open the frenzy meter stands still and the tooltip on screen takes no clicks.
void holdGame(VelmarisGameMgr& game, bool hold) {
    if (VelmarisHUD* hud = game.getHUD()) {
        hud->meterUpdates = !hold;
    }
    if (VelmarisTooltip* tooltip = game.getShownTooltip()) {
        if (engine::Component* component = tooltip->getComponent()) {
            component->setInteractive(!hold);
        }
    }
}

} // namespace

void VelmarisGameMgr::QuitConfirmState::enter() {
    // The timer stops, and the HUD meter and shown tooltip stay frozen until onLayoutDone releases
    // them.
    owner->stopGameTimer();
    holdGame(*owner, true);
    IGameFrameHost* const frameHost = host();
    // sky is true only when a frame host exists and its target region, not the camera's current
    // place, is "sky"; it goes to showLayout as one of its flags.
    const bool sky = frameHost && frameHost->getTargetRegion() == "sky";
    const VelmarisGameMgrClass& gameClass = *owner->getDataClass();
    showLayout(gameClass.quitConfirmDialog,
               LayoutSource::key("GAME", gameClass.name, "ingamequitconfirmdialog").optional(), 0.0001f, 0.5f, sky,
               true, true);
}

// quityes logs and quits without closing the dialog; every other action closes it.
void VelmarisGameMgr::QuitConfirmState::onAction(const std::string& action) {
    if (action == "quityes") {
        owner->logEvent("quit");
        if (IGameFrameHost* frameHost = host()) {
            frameHost->quit(0);
        }
        return;
    }
    closeLayout();
}

// The game timer stays stopped: the level's play starts it again.
void VelmarisGameMgr::QuitConfirmState::onLayoutDone() {
    holdGame(*owner, false);
    owner->closeOverlay(*this);
}

// A quit request from outside the dialog quits at once, logged the same way as quityes.
void VelmarisGameMgr::QuitConfirmState::onQuitRequest() {
    owner->logEvent("quit");
    if (IGameFrameHost* frameHost = host()) {
        frameHost->quit(0);
    }
}

// ---- EndGameConfirmState ---------------------------------------------------------------------------------------

// The game is kept for next time once a level of it has been finished (the mode's "continuing"); before that, leaving
// loses it. The question says which: its group "keptgroup" shows when the game is kept, "notkeptgroup" when not.
void VelmarisGameMgr::EndGameConfirmState::enter() {
    const VelmarisGameMgrClass& gameClass = *owner->getDataClass();
    showLayout(gameClass.endGameConfirmDialog,
               LayoutSource::key("GAME", gameClass.name, "endgameconfirmdialog").optional(), 0.0001f, 0.5f, true, true,
               true);
    if (screen) {
        IGameMode* const mode = IGameMode::getInstance();
        // With no game mode the game counts as not kept.
        const bool kept = mode && mode->isContinuing();
        engine::setShown(screen->getComponent("keptgroup", true), kept);
        engine::setShown(screen->getComponent("notkeptgroup", true), !kept);
    }
}

void VelmarisGameMgr::EndGameConfirmState::onAction(const std::string& action) {
    // On endgameyes the in-game menu and the music are popped, the event is logged and the title
    // is shown; the dialog closes on every action.
    if (action == "endgameyes") {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        if (app && owner->getInGameMenu()) {
            app->popScreen(owner->getInGameMenu());
        }
        if (IGameAppServices* services = IGameAppServices::getInstance()) {
            services->popMusic();
        }
        owner->logEvent("end game");
        if (IGameFrameHost* frameHost = host()) {
            // Passes false, unlike a completed game's return, which passes true.
            frameHost->returnToTitle(false);
        }
    }
    closeLayout();
}

// Closing the overlay returns to the state it was pushed over.
void VelmarisGameMgr::EndGameConfirmState::onLayoutDone() {
    owner->closeOverlay(*this);
}

// ---- GameOverState ---------------------------------------------------------------------------------------------

void VelmarisGameMgr::GameOverState::enter() {
    // Creating the fader connects it to the engine's update signal, so the backdrop starts
    // brightening at once.
    fader = new BackgroundFader();
    // openHighScores is reset on each entry and is set only by gameoverpost.
    openHighScores = false;
    const RequiredLayout& screenLayout = highScoreEarned ? layouts::kGameOver : layouts::kGameOverNoHighScore;
    showLayout(screenLayout.file, screenLayout.source(owner->getDataClass()->name), 0.01f, 0.5f, false, false, true);
    owner->stopGameTimer();
    playSound("gameover");
}

// The score was entered with the rest of the game's end; "gameoverpost" opens its table on the title.
void VelmarisGameMgr::GameOverState::onAction(const std::string& action) {
    if (action == "gameoverpost") {
        openHighScores = true;
    }
    closeLayout();
}

// endGame runs before the return to the title, which receives the choice made in the dialog.
void VelmarisGameMgr::GameOverState::onLayoutDone() {
    owner->endGame();
    if (IGameFrameHost* frameHost = host()) {
        frameHost->returnToTitle(openHighScores);
    }
}

// ---- BackgroundFader -------------------------------------------------------------------------------------------

VelmarisGameMgr::BackgroundFader::BackgroundFader() {
    // With no engine the fader never steps by itself; only the destructor's final step changes the
    // colour.
    if (engine::Engine* const engine = engine::gEngine) {
        engine->updateSignal.connect(this, &BackgroundFader::onUpdate);
    }
}

// Whatever tint is left goes at once.
VelmarisGameMgr::BackgroundFader::~BackgroundFader() {
    step(kFinalStep);
    if (engine::Engine* const engine = engine::gEngine) {
        engine->updateSignal.disconnect(this);
    }
}

// A null context gives no step.
void VelmarisGameMgr::BackgroundFader::onUpdate(engine::UpdateContext* context) {
    if (context) {
        step(context->dt);
    }
}

// Brightens only while the camera is away from the land. The negated comparison also returns when
// there is no scene, at distance 0, or when the distance is NaN.
void VelmarisGameMgr::BackgroundFader::step(float dt) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (!scene || !(scene->getRegionDistance("land") > 0.0f)) {
        return;
    }
    // At 60 frames a second dt is about 0.0167, so each channel rises by 0.05 a frame, and a black
    // layer reaches white in 20 frames, about a third of a second.
    const float rise = kRiseSpeed * dt;
    for (const char* name : {"background", "skybg"}) {
        if (engine::Container* const layer = scene->getLayer(name)) {
            const engine::Color colour = layer->getColor();
            // Each of r, g and b is clamped at 1.0, and alpha is set to 1.0; (0.98, 0.5, 0.2) with
            // a rise of 0.05 becomes (1.0, 0.55, 0.25, 1.0).
            layer->setColor(engine::Color(std::min(1.0f, colour.r + rise), std::min(1.0f, colour.g + rise),
                                          std::min(1.0f, colour.b + rise), 1.0f));
        }
    }
}
