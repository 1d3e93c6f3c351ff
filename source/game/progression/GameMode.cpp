// GameMode: its construction from the user's key, the question about a stored game, the chapter select, the play
// state that owns the running game, and the values it writes (each write one save of the key store).
#include "game/progression/GameMode.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisMap.h"
#include "game/progression/WorldPointRegistry.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

namespace {

// Used as the close delay of the empty layout shown when there is no question to ask.
constexpr float kNoQuestionDelay = 0.01f;
// Used as the close delay of the new-game question layout.
constexpr float kQuestionCloseDelay = 0.001f;

// Does nothing when no frame host exists.
void removeTitleMenu() {
    if (IGameFrameHost* host = IGameFrameHost::getInstance()) {
        host->removeTitleMenu();
    }
}

} // namespace

GameMode::GameMode(GameModeClass* modeClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<GameModeClass>(modeClass, key) {
    // The mode is made the current instance before anything below is restored.
    IGameMode::setInstance(this);
    DataAccess* const access = DataAccess::instance();
    // The two factories are added first because the restoreInstance calls below name their
    // "__default" items.
    if (DataSet* root = access->getRootDataSet()) {
        BuildingCompRegistryFactory::addDefaultTo(*root);
        WorldPointRegistryFactory::addDefaultTo(*root);
    }
    // The key becomes the mode root before the restoreInstance calls that pass kModeRoot; with a
    // null key the three fields below stay empty or false.
    access->setPersistRoot(DataAccess::kModeRoot, key);
    if (key) {
        m_gamePersistName = key->getString("gamemgrpersist", "");
        m_chapterDescription = key->getString("currchapdesc", "");
        m_continuing = key->getInt("continuing", 0) != 0;
    }
    m_worldPoints =
        restoreInstance<WorldPointRegistry, WorldPointRegistryFactory>("wps", "__default", DataAccess::kModeRoot);
    // Images are registered only when a registry was restored; start later reloads it and gives it
    // to the map.
    m_bestBuildings = restoreInstance<BuildingCompRegistry, BuildingCompRegistryFactory>("bestbuildings", "__default",
                                                                                         DataAccess::kModeRoot);
    if (m_bestBuildings) {
        m_bestBuildings->registerImages();
    }
    // The map is a scene object: a headless game runs without it and offers the chapter select only when always.
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (scene) {
        m_chapterSelectMap =
            restoreInstance<VelmarisMap, VelmarisMapClass>("global", "chapterselect", DataAccess::kModeRoot);
    }
    m_lastChapterPlayed = key ? key->getString("lastchapterplayed", "") : std::string();
    // The last chapter played both moves the map and preselects the chapter, but the play state
    // jumps to it only once the chapter has been chosen on the map.
    if (!m_lastChapterPlayed.empty()) {
        if (m_chapterSelectMap) {
            m_chapterSelectMap->jumpToChapter(m_lastChapterPlayed);
        }
        m_selectedChapter = m_lastChapterPlayed;
    }
    // This also writes the flag back into the key as its own save; with no key the write does
    // nothing and the flag is false.
    setAlwaysChapterSelect(key && key->getInt("alwayschapsel", 0) != 0);
    if (scene && m_chapterSelectMap) {
        if (engine::Container* layer = scene->getLayer("map")) {
            layer->addChild(m_chapterSelectMap->getComponent());
        }
    }
    // The machine stays in the init state until start is called.
    setState(&initState);
}

GameMode::~GameMode() {
    // The instance is cleared only while it still points at this mode.
    if (IGameMode::getInstance() == this) {
        IGameMode::setInstance(nullptr);
    }
    // The running game goes first: it still reaches the mode while it ends.
    playState.game = nullptr;
    if (DataAccess* access = DataAccess::peekInstance()) {
        access->setPersistRoot(DataAccess::kModeRoot, nullptr);
    }
}

// Answers null when the data class is not a GameModeClass.
AbstractClassInstance* GameMode::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const modeClass = dynamic_cast<GameModeClass*>(&dataClass);
    return modeClass ? new GameMode(modeClass, key) : nullptr;
}

void GameMode::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameModeClass>(), &GameMode::create);
}

void GameMode::setState(GameModeState* state) {
    // The event names the state being entered and is emitted before the switch; a null state
    // switches without an event.
    if (state) {
        eventSignal.emit(std::string("mode ") + state->getName());
    }
    m_machine.setState(state);
}

void GameMode::start() {
    // Does nothing until a state has been set.
    if (!m_machine.current) {
        return;
    }
    if (m_bestBuildings) {
        // The best pictures are read again with the tables emptied first and saved at once, so an
        // interrupted save is settled before the map is handed the registry.
        m_bestBuildings->restore(true);
        m_bestBuildings->save();
        if (m_chapterSelectMap) {
            m_chapterSelectMap->setBuildingRegistry(m_bestBuildings.get());
        }
    }
    m_machine.current->start();
}

void GameMode::update(float dt) {
    if (m_machine.current) {
        m_machine.current->update(dt);
    }
}

bool GameMode::onQuitRequest() {
    return m_machine.current && m_machine.current->onQuitRequest();
}

bool GameMode::isChapterSelectOffered() {
    // Without a map only the "always" flag can offer the chapter select.
    return m_alwaysChapterSelect || (m_chapterSelectMap && m_chapterSelectMap->getShownKeypoints().size() >= 2);
}

void GameMode::writeString(const std::string& name, const std::string& value) {
    // Without a key the value stays in the member only.
    if (engine::PersistKey* key = getPersistKey()) {
        engine::PersistSave save(key);
        key->setString(name, value);
        key->updateVerifyDigest();
        save.commit();
    }
}

void GameMode::writeInt(const std::string& name, int value) {
    if (engine::PersistKey* key = getPersistKey()) {
        engine::PersistSave save(key);
        key->setInt(name, value);
        key->updateVerifyDigest();
        save.commit();
    }
}

// One save: the stored game and every value that names it go together.
void GameMode::newGame() {
    engine::PersistKey* const key = getPersistKey();
    engine::PersistSave save(key);
    if (key) {
        const std::string typeName = classNameOf<VelmarisGameMgr>();
        // The stored game goes with its sub key, named by the game manager's class name, ":" and
        // kGameInstance.
        key->deleteSubKey(typeName + ":" + kGameInstance, true);
    }
    m_gamePersistName.clear();
    writeString("gamemgrpersist", m_gamePersistName);
    m_chapterDescription.clear();
    writeString("currchapdesc", m_chapterDescription);
    // Clearing the last chapter also clears the chapter that the next construction would jump the
    // map to.
    setLastChapterPlayed("");
    m_continuing = false;
    writeInt("continuing", 0);
    save.commit();
    // The event is emitted only after the surrounding save has committed.
    eventSignal.emit("new game");
}

void GameMode::setAlwaysChapterSelect(bool on) {
    m_alwaysChapterSelect = on;
    writeInt("alwayschapsel", on ? 1 : 0);
}

void GameMode::setChapterDescription(const std::string& text) {
    m_chapterDescription = text;
    writeString("currchapdesc", text);
}

// One save with what the finished level wrote: a kill in between never leaves "continuing" without its game.
void GameMode::setContinuing(const std::string& chapter) {
    engine::PersistSave save(getPersistKey());
    m_continuing = true;
    writeInt("continuing", 1);
    // The name written here is the one the play state took from the running game's key.
    writeString("gamemgrpersist", m_gamePersistName);
    setLastChapterPlayed(chapter);
    save.commit();
}

void GameMode::setLastChapterPlayed(const std::string& chapter) {
    m_lastChapterPlayed = chapter;
    writeString("lastchapterplayed", chapter);
}

// ---- States ----------------------------------------------------------------------------------------------------

void GameMode::GameModeInitState::start() {
    // The init state moves on as soon as the mode starts.
    owner->setState(&owner->checkNewGameState);
}

void GameMode::GameModeCheckNewGameState::enter() {
    // Kill is the default, so a question closed by any action other than the two below returns to
    // the title.
    next = &owner->killState;
    // The question is asked only when a stored game is named or a continue is pending.
    if (!owner->m_gamePersistName.empty() || owner->m_continuing) {
        showLayout(kAskNewGameLayout, layouts::kAskNewGame.source(owner->getDataClass()->name), kQuestionCloseDelay,
                   0.5f, true, false, true);
        if (screen) {
            // An empty description hides the whole progress group; otherwise only the chapter name
            // text is set.
            if (owner->m_chapterDescription.empty()) {
                if (engine::Component* group = screen->getComponent("chapterprogresstextgroup", true)) {
                    group->suppressedFlags |= engine::kFlagVisible;
                }
            } else if (TextItem* text = screen->getTextItem("chapternametext", true)) {
                text->setString(owner->m_chapterDescription);
            }
        }
        return;
    }
    next = owner->isChapterSelectOffered() ? static_cast<GameModeState*>(&owner->chapterSelectState)
                                           : static_cast<GameModeState*>(&owner->playState);
    // With nothing to ask, an empty layout is shown so that onLayoutDone still applies next.
    showLayout("", LayoutSource(), kNoQuestionDelay, 0.5f, true, false, true);
}

void GameMode::GameModeCheckNewGameState::onAction(const std::string& action) {
    owner->eventSignal.emit("question " + action);
    next = &owner->killState;
    if (action == "newgame") {
        removeTitleMenu();
        // With the chapter select offered, the new game is started there once a chapter is picked.
        if (owner->isChapterSelectOffered()) {
            next = &owner->chapterSelectState;
        } else {
            // The selected chapter is cleared so the play state makes no jump, and newGame drops
            // the stored game.
            owner->m_selectedChapter.clear();
            owner->newGame();
            next = &owner->playState;
        }
    } else if (action == "continuegame") {
        removeTitleMenu();
        // Continuing keeps the stored game, and the play state restores it.
        next = &owner->playState;
    }
    // next is applied in onLayoutDone.
    closeLayout();
}

void GameMode::GameModeCheckNewGameState::onLayoutDone() {
    owner->setState(next);
}

void GameMode::GameModeChapterSelectState::enter() {
    // The state object is reused on every entry, so its flags are reset here.
    mapClosed = false;
    titleMenuShown = false;
    removeTitleMenu();
    VelmarisMap* const map = owner->m_chapterSelectMap.get();
    if (!map) {
        // Nothing to choose on: the game starts where the mode stands.
        mapClosed = true;
        return;
    }
    // The slots are disconnected both on exit and when the map closes, so nothing reaches this
    // state after closing.
    map->chapterSelectedSignal.connect(this, &GameModeChapterSelectState::onChapterSelected);
    map->closingSignal.connect(this, &GameModeChapterSelectState::onMapClosing);
    map->show();
}

void GameMode::GameModeChapterSelectState::exit() {
    if (VelmarisMap* map = owner->m_chapterSelectMap.get()) {
        map->chapterSelectedSignal.disconnect(this);
        map->closingSignal.disconnect(this);
    }
}

void GameMode::GameModeChapterSelectState::onChapterSelected(const std::string& chapter) {
    owner->m_selectedChapter = chapter;
}

void GameMode::GameModeChapterSelectState::onMapClosing() {
    if (VelmarisMap* map = owner->m_chapterSelectMap.get()) {
        map->chapterSelectedSignal.disconnect(this);
        map->closingSignal.disconnect(this);
    }
    mapClosed = true;
}

void GameMode::GameModeChapterSelectState::update(float) {
    if (!mapClosed) {
        return;
    }
    VelmarisMap* const map = owner->m_chapterSelectMap.get();
    if (!map) {
        owner->newGame();
        owner->setState(&owner->playState);
        return;
    }
    // This flag lets the play state jump to the chapter picked here.
    owner->m_chapterChosenOnMap = true;
    owner->m_selectedChapter = map->getSelectedChapter();
    if (!owner->m_selectedChapter.empty()) {
        owner->newGame();
        owner->setState(&owner->playState);
        return;
    }
    // When the map closed without a chapter, the quit is cancelled once, then the state waits
    // until the map has faded to opacity 0 before returning to the title.
    if (!titleMenuShown) {
        titleMenuShown = true;
        if (IGameFrameHost* host = IGameFrameHost::getInstance()) {
            host->cancelQuit();
        }
    }
    if (map->getOpacity() <= 0.0f) {
        owner->setState(&owner->killState);
    }
}

void GameMode::GameModePlayState::enter() {
    removeTitleMenu();
    // A new game is started only when no stored game is named, so a stored game is continued.
    if (owner->m_gamePersistName.empty()) {
        owner->newGame();
    }
    const GameModeClass& modeClass = *owner->getDataClass();
    const auto found = modeClass.difficultyModes.find(modeClass.defaultDifficultyMode);
    // The game class comes from the default difficulty mode; when that mode is missing the class
    // name is empty.
    const std::string gameClass = found == modeClass.difficultyModes.end() ? std::string() : found->second;
    game = restoreInstance<VelmarisGameMgr, VelmarisGameMgrClass>(kGameInstance, gameClass, DataAccess::kModeRoot);
    // Without a game the state stays here and update does nothing.
    if (!game) {
        return;
    }
    engine::PersistKey* const gameKey = game->getPersistKey();
    // The game key's name is kept so the mode knows a stored game exists; setContinuing writes it
    // to the key.
    owner->m_gamePersistName = gameKey ? gameKey->getName() : std::string();
    game->eventSignal.connect(owner, &GameMode::relayEvent);
    game->startGame(owner);
    // The jump needs a chapter chosen on the map, not just one carried over from the last chapter
    // played.
    if (!owner->m_selectedChapter.empty() && owner->m_chapterChosenOnMap) {
        game->jumpToChapter(owner->m_selectedChapter);
    }
    game->startCurrentState();
    // One last save renews the mode key's digest after the game has started.
    if (engine::PersistKey* key = owner->getPersistKey()) {
        engine::PersistSave save(key);
        key->updateVerifyDigest();
        save.commit();
    }
}

void GameMode::GameModePlayState::exit() {
    game = nullptr;
}

void GameMode::GameModePlayState::update(float dt) {
    if (game) {
        game->update(dt);
    }
}

// In this state a quit request is always taken, even when there is no game.
bool GameMode::GameModePlayState::onQuitRequest() {
    if (game) {
        game->onQuitRequest();
    }
    return true;
}

void GameMode::GameModeKillState::enter() {
    if (IGameFrameHost* host = IGameFrameHost::getInstance()) {
        // Returns the frame to the title; does nothing without a frame host.
        host->returnToTitle(false);
    }
}
