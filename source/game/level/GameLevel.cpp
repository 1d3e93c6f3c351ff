// The game level: creation and start, the screen and board, the frame update with its music and fade, the HUD link,
// the chapter's questions and the self-destruction, the destructor's orderly release of cells and board.
#include "game/level/GameLevel.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "data/PrintLog.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/UpdateContext.h"
#include "game/IGameAppServices.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/AutoCellLimiter.h"
#include "game/level/ILevelHUD.h"
#include "game/level/ILevelHost.h"
#include "game/level/IUnlockProcessor.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/Transition.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>

namespace {

// Levels whose time reaches this are untimed ("__untimed" is stored as a hundred million seconds).
constexpr float kTimedLimit = 10000000.0f;

bool cameraOnLand() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    // Without a scene there is no camera to wait for.
    return !scene || scene->getRegionDistance("land") <= 0.0f;
}

engine::Container* backgroundLayer() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    return scene ? scene->getLayer("background") : nullptr;
}

} // namespace

// Pushes the level's private data set, copies the jackpot target, builds the class spawners
// (dropping useless ones before they are tied to the level) and the class limiters, then enters
// the init state. The destructor undoes the data-set push.
GameLevel::GameLevel(GameLevelClass* levelClass) : VelmarisClassInstance<GameLevelClass>(levelClass) {
    container->setName("GameLevel");
    const GameLevelClass& level = *levelClass;
    m_privateData = new DataSet("__levelprivate", 1);
    DataAccess::instance()->pushDataSet(m_privateData.get(), "");
    m_jackpots = level.jackpotTarget;
    // Each spawner and limiter is told of the level before it joins its list, so every listed one
    // can call back into it.
    for (const engine::Ref<AutoCellSpawnerClass>& spawnerClass : level.autoSpawners) {
        const engine::Ref<AutoCellSpawner> spawner(new AutoCellSpawner(spawnerClass.get()));
        if (spawner->isUseless()) {
            continue;
        }
        spawner->setLevel(this);
        m_spawners.push_back(spawner);
    }
    for (const engine::Ref<AutoCellLimiterClass>& limiterClass : level.cellLimiters) {
        const engine::Ref<AutoCellLimiter> limiter(new AutoCellLimiter(limiterClass.get()));
        limiter->setLevel(this);
        m_limiters.push_back(limiter);
    }
    // The init state overrides nothing, so until start() moves to the intro the level answers with
    // LevelState's defaults.
    switchState(&initState);
    // Without an engine every level gets id 0, so ids then tell nothing apart.
    m_levelId = engine::gEngine ? engine::gEngine->newUniqueId() : 0;
    // The lookup may fail quietly; m_timeCellClass is then null.
    const ErrorSuppressionScope quiet;
    m_timeCellClass = ::getDataClass<CellClass>("timecell");
}

// The state machine is emptied first, so from here on isDone, isPlayOver, isStateActive and
// isBeforeTally return true and isClickFrenzy returns false.
GameLevel::~GameLevel() {
    m_stateMachine.setState(nullptr);
    if (engine::Container* const background = backgroundLayer()) {
        background->clearExcludeRect();
    }
    // No cell may call back into a level that is going: every cell, the board and its pots forget it first.
    const std::set<IGameCell*> cells = m_allCells;
    // The loop runs over a copy, so it stays valid if a cell's detaching changes m_allCells.
    for (IGameCell* cell : cells) {
        cell->detachFromLevel();
    }
    m_allCells.clear();
    m_busyCells.clear();
    m_cellOwners.clear();
    m_ownedCells.clear();
    m_processors.clear();
    m_finishedProcessors.clear();
    // Pots drop the board before the board drops the level, so neither is left holding the other's
    // level.
    if (m_board) {
        for (IPot* pot : m_board->getPots()) {
            if (pot) {
                pot->setBoard(nullptr);
            }
        }
        m_board->setLevel(nullptr);
    }
    // Takes the level's container out of the scene tree it was shown in.
    if (container->getParent()) {
        container->getParent()->removeChild(container.get());
    }
    m_screen = nullptr;
    m_board = nullptr;
    m_specialPool = nullptr;
    m_spawners.clear();
    m_limiters.clear();
    m_endpointLimiter = nullptr;
    fadeSignal.disconnectAll();
    m_fadingToBuilding = false;
    m_fadeValue = 0.0f;
    // Removes the data set the constructor pushed, ending the pair.
    DataAccess::instance()->removeDataSet(m_privateData.get());
}

// Returns null for a data class that is not a GameLevelClass; the persist key is unused.
AbstractClassInstance* GameLevel::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const levelClass = dynamic_cast<GameLevelClass*>(&dataClass);
    return levelClass ? new GameLevel(levelClass) : nullptr;
}

void GameLevel::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameLevelClass>(), &GameLevel::create);
}

// ---- start

void GameLevel::start(ILevelHost* host) {
    // Order matters: buildScreen also creates the board and hangs its layers, the endpoint limiter
    // must exist before the board's first fill, and the board must exist before the special pool
    // is looked up.
    const GameLevelClass& level = *getDataClass();
    m_host = host;
    buildScreen();
    // The endpoint limiter goes after the class limiters, so it is the last in m_limiters.
    m_endpointLimiter = new AutoCellLimiter(level.desiredEndpoints, "normal");
    m_endpointLimiter->setLevel(this);
    m_limiters.push_back(m_endpointLimiter);
    // The meter is shown only when the layout has a "midasmeterattach" container; otherwise it
    // exists but hangs nowhere.
    m_meter = instantiate<PathLengthMeter, PathLengthMeterClass>(level.pathLengthMeterClass, nullptr);
    if (m_meter && m_screen) {
        if (auto* const attach = dynamic_cast<engine::Container*>(findComponent("midasmeterattach"))) {
            attach->addChild(m_meter->getComponent());
        }
    }
    // A no-op when buildScreen already made the board.
    createBoard();
    // The first fill takes every class as asked; the endpoint limiter already knows the energy cells it places.
    m_limitsOff = true;
    if (m_board) {
        m_board->init(this, &level);
    }
    // Limits come back on at once, whether or not a board was made.
    m_limitsOff = false;
    if (!m_board) {
        fatalErrorf("COULD NOT CREATE GAMEBOARD with name \"%s\"", level.boardId.c_str());
    }
    // After the fill: the board learns the level's own pools when it is built.
    m_specialPool = findSpawningPool(level.specialSpawningPool);
    // The countdown is seconds for a timed pool, else a count of paths; e.g. a 5-path pool starts
    // at 5.0.
    m_specialCountdown = level.specialSpawnPoolIsTimed ? level.specialSpawnPoolInterval
                                                       : static_cast<float>(level.specialSpawnPoolNumPaths);
    if (!level.levelPlayTip.empty()) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        const engine::Ref<GenericScreen> tip(new GenericScreen(level.levelPlayTip, app ? app->getTheme() : nullptr));
        // The tip is kept only when its layout check passes; otherwise m_playTip stays empty.
        if (checkLayout(*tip, LayoutSource::key("LEVEL", level.name, "levelplaytip").optional(), level.levelPlayTip)) {
            m_playTip = tip;
            const engine::Ref<Transition> show(new FadeTransition(0.5f));
            const engine::Ref<Transition> hide(new FadeOutTransition(0.5f));
            m_playTip->setTransitions(show.get(), hide.get());
        }
    }
    m_musicName = level.music;
    m_musicDelay = level.musicDelay;
    // Names that are not cell classes are skipped quietly, so they get no cooldown.
    for (const auto& [name, turns] : level.cooldownTurns) {
        const ErrorSuppressionScope quiet;
        if (CellClass* const cellClass = ::getDataClass<CellClass>(name)) {
            m_cooldownLength[cellClass] = turns;
            printLog("%s cooldown: %d\n", name.c_str(), turns);
        }
    }
    // The frenzy backing starts hidden and transparent, the normal one visible and opaque.
    if (engine::Component* const frenzy = getFrenzyBacking()) {
        frenzy->suppressedFlags |= engine::kFlagVisible;
        frenzy->setOpacity(0.0f);
    }
    if (engine::Component* const normal = getNormalBacking()) {
        normal->suppressedFlags &= ~engine::kFlagVisible;
        normal->setOpacity(1.0f);
    }
    switchState(&introState);
}

// Any earlier screen is taken off first, so rebuilding never shows two screens.
void GameLevel::buildScreen() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (m_screen) {
        container->removeChild(m_screen.get());
    }
    m_screen = new GenericScreen(getDataClass()->levelLayoutFile, app ? app->getTheme() : nullptr);
    // The board hangs in the layout: without it the level shows no board and can never be won.
    checkLayout(*m_screen, LayoutSource::key("LEVEL", getDataClass()->name, "levellayoutfile"),
                getDataClass()->levelLayoutFile);
    if (!m_board) {
        createBoard();
    }
    // Each layout container gets one board layer; "boardcells" gets both 1 and 2. A missing
    // container or layer is skipped.
    const std::pair<const char*, unsigned> attach[] = {
        {"boardattach", 0},    {"boardcells", 1}, {"boardcells", 2},
        {"boardsidepaths", 3}, {"boardpaths", 4}, {"boardcelltops", 5},
    };
    for (const auto& [name, layer] : attach) {
        auto* const target = dynamic_cast<engine::Container*>(findComponent(name));
        engine::Container* const layerContainer = m_board ? m_board->getLayerContainer(layer) : nullptr;
        if (target && layerContainer) {
            target->addChild(layerContainer);
        }
    }
    container->addChild(m_screen.get());
    if (m_board) {
        m_board->setOverlay(findComponent("boardbacking"));
    }
    // A new screen starts fully faded out, which also clears any background exclusion.
    setFadeLevel(0.0f);
}

// The level's own data set is tried first under "<GameboardClass name> / <boardId>", then the
// global boards; finding neither is fatal.
void GameLevel::createBoard() {
    if (m_board) {
        return;
    }
    const GameLevelClass& level = *getDataClass();
    const std::string name = classNameOf<GameboardClass>() + " / " + level.boardId;
    if (level.privateDataSet) {
        const ErrorSuppressionScope quiet;
        m_board = checkInstanceType<Gameboard>(
            DataAccess::instance()->createInstance(level.privateDataSet.get(), name, nullptr), name);
    }
    if (!m_board) {
        m_board = instantiate<Gameboard, GameboardClass>(level.boardId, nullptr);
    }
    if (!m_board) {
        fatalErrorAt("source\\game\\gamelevel\\GameLevel", 310,
                     "CANNOT FIND GAMEBOARD \"%s\", checked internal boards in level and global boards",
                     level.boardId.c_str());
    }
}

// ---- frame

void GameLevel::update(float dt) {
    // Held: a state may hand the level's last reference on (self-destruction) while it runs.
    const engine::Ref<GameLevel> hold(getRefCount() > 0 ? this : nullptr);
    // Play time grows every frame, in any state.
    m_playTime += dt;
    // A negative delay means the music is already started or not asked for. E.g. delay 1.0 with dt
    // 0.4 gives 0.6, 0.2, -0.2, so music starts on the third frame and never again.
    if (m_musicDelay >= 0.0f) {
        m_musicDelay -= dt;
        if (m_musicDelay < 0.0f) {
            if (IGameAppServices* const services = IGameAppServices::getInstance()) {
                services->setMusic(m_musicName);
            }
        }
    }
    // Fades move toward the target at most one step per frame.
    if (m_fadeTarget != m_fadeValue) {
        stepFadeToward(m_fadeTarget, dt);
    }
    // Once the end is asked for, time cells are converted on every frame while any remain.
    if (m_endRequested && !m_timeCells.empty()) {
        convertTimeCells();
    }
    if (LevelState* const state = getCurrentState()) {
        state->update(dt);
    }
    // A rectangle of zero area means the board has not been measured yet. It is measured only when
    // the camera is on land and a screen exists; setFadeLevel then sets the background exclusion
    // from it.
    const float width = m_backgroundRect[2] - m_backgroundRect[0];
    const float height = m_backgroundRect[3] - m_backgroundRect[1];
    if (width * height <= 0.0f && cameraOnLand() && m_screen) {
        layoutBoard();
        setFadeLevel(m_fadeValue);
    }
}

// Steps by dt / fadeTime and clamps at the target. E.g. fadeTime 0.5 and dt 0.1 give a step of
// 0.2, so 0.9 toward 1.0 stops at 1.0, not 1.1.
void GameLevel::stepFadeToward(float target, float dt) {
    const float fadeTime = getDataClass()->fadeTime;
    // A fade time of 0 or less reaches the target at once rather than dividing by it.
    const float step = fadeTime > 0.0f ? std::fabs(dt / fadeTime) : std::fabs(target - m_fadeValue);
    const float value =
        m_fadeValue < target ? std::min(target, m_fadeValue + step) : std::max(target, m_fadeValue - step);
    setFadeLevel(value);
}

// Applies one fade value to the board overlay, the fade group, fadeSignal's listeners and every
// level object.
void GameLevel::setFadeLevel(float value) {
    m_fadeValue = value;
    if (engine::Component* const overlay = m_board ? m_board->getOverlay() : nullptr) {
        overlay->setOpacity(value);
    }
    if (engine::Component* const group = findComponent("boardfadegroup")) {
        group->setOpacity(value);
    }
    if (engine::Container* const background = backgroundLayer()) {
        // The background is cut away under the board only when fully faded in; the flag stops the
        // rectangle from being set or cleared again each frame.
        if (value >= 1.0f && !m_backgroundExcluded) {
            // The float rectangle is truncated to ints.
            background->setExcludeRect(
                engine::Rect<int>(static_cast<int>(m_backgroundRect[0]), static_cast<int>(m_backgroundRect[1]),
                                  static_cast<int>(m_backgroundRect[2]), static_cast<int>(m_backgroundRect[3])));
            m_backgroundExcluded = true;
        } else if (value < 1.0f && m_backgroundExcluded) {
            background->clearExcludeRect();
            m_backgroundExcluded = false;
        }
    }
    fadeSignal.emit(this, value);
    // While fading to the building, the timer and the host's building darkness follow the fade;
    // reaching 0 ends that mode.
    if (m_fadingToBuilding) {
        if (isTimed()) {
            getHUD()->setTimerProgress(value);
        }
        if (m_host) {
            m_host->setBuildingDarkness(value, false, true);
        }
        if (value <= 0.0f) {
            m_fadingToBuilding = false;
        }
    }
    for (const engine::Ref<engine::Component>& object : m_levelObjects) {
        object->setOpacity(value);
    }
}

// Measures "subtractbounds" in screen space, using the summed positions of "boardcells" and all
// its parents as the offset. E.g. cells at (10,20) in a parent at (100,50) give (110,70), so a
// local left of 0 becomes 110.
void GameLevel::layoutBoard() {
    engine::Component* const bounds = findComponent("subtractbounds");
    engine::Component* const cells = findComponent("boardcells");
    // Returns with the rectangle unchanged, so update tries again on later frames.
    if (!bounds || !cells) {
        return;
    }
    engine::Vector2<float> offset(0.0f, 0.0f);
    for (engine::Component* at = cells; at; at = at->getParent()) {
        offset = offset + at->getPosition();
    }
    const engine::Rect<float> local = bounds->getBounds();
    m_backgroundRect[0] = local.left + offset.x;
    m_backgroundRect[1] = local.top + offset.y;
    m_backgroundRect[2] = local.right + offset.x;
    m_backgroundRect[3] = local.bottom + offset.y;
}

void GameLevel::resetBackground() {
    // A zero rectangle makes update measure the board again the next time the camera is on land.
    std::fill(std::begin(m_backgroundRect), std::end(m_backgroundRect), 0.0f);
    if (engine::Container* const background = backgroundLayer()) {
        background->clearExcludeRect();
    }
}

engine::Component* GameLevel::findComponent(const std::string& name) const {
    return m_screen ? m_screen->getComponent(name, true) : nullptr;
}

// ---- input

void GameLevel::onMouseDown(const engine::Vector2<int>& point, int button) {
    // Input goes to the state only while the camera is on land.
    if (LevelState* const state = getCurrentState(); state && cameraOnLand()) {
        state->onMouseDown(point, button);
    }
}

void GameLevel::onMouseMove(const engine::Vector2<int>& point) {
    if (LevelState* const state = getCurrentState(); state && cameraOnLand()) {
        state->onMouseMove(point);
    }
}

void GameLevel::onMouseWheel(const engine::Vector2<int>& point, int delta) {
    if (LevelState* const state = getCurrentState(); state && cameraOnLand()) {
        state->onMouseWheel(point, delta);
    }
}

// ---- HUD

ILevelHUD* GameLevel::getHUD() const {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    return manager ? manager->getLevelHUD() : nullptr;
}

// The chest message is connected at most once, guarded by m_chestConnected. The chest is enabled
// on the manager even without a HUD; everything after needs one.
void GameLevel::attachHUD(VelmarisHUD*) {
    const GameLevelClass& level = *getDataClass();
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (services && !m_chestConnected) {
        messageSignal(messages::kChestTapped, services->getMessageMap()).connect(this, &GameLevel::onChestTapped);
        m_chestConnected = true;
    }
    ILevelHUD* const hud = getHUD();
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->setJackpotChestEnabled(level.useJackpotChest);
    }
    if (!hud) {
        return;
    }
    connectFrenzySignals(hud);
    hud->resetJackpotChest();
    hud->setJackpots(m_jackpots, false);
    // The next bonus tick is the next multiple of span past the elapsed time. E.g. total 60 and
    // pct 0.25 give span 15; at 20 s elapsed that is 15 * (1 + 1) = 30.
    if (hud->hasGameTimer()) {
        const float p = level.bonusTimeBonusStarPct;
        const float total = hud->getTimerTotal();
        const float span = total * p;
        // A step or a level time of 0 or less gives no bonus tick.
        const float next = span > 0.0f ? span * (std::floor(hud->getTimerElapsed() / span) + 1.0f) : 100000.0f;
        hud->setTimerBonus(p, next);
        hud->startTimer(level.levelTime);
    }
    // A negative coin goal counts as 0.
    hud->setCoinGoal(static_cast<float>(std::max(level.coinsToComplete, 0)));
}

// Undoes attachHUD; passing null disconnects the frenzy signals without connecting new ones.
void GameLevel::detachHUD() {
    if (IGameAppServices* const services = IGameAppServices::getInstance(); services && m_chestConnected) {
        messageSignal(messages::kChestTapped, services->getMessageMap()).disconnect(this);
        m_chestConnected = false;
    }
    connectFrenzySignals(nullptr);
}

// The meter's frenzy signals switch the level into and out of its frenzy states while the HUD is attached.
void GameLevel::connectFrenzySignals(ILevelHUD* hud) {
    // Old signals are disconnected first, so attaching twice never connects the level twice.
    if (m_frenzyStarted) {
        m_frenzyStarted->disconnect(this);
    }
    if (m_frenzyEnded) {
        m_frenzyEnded->disconnect(this);
    }
    m_frenzyStarted = hud ? hud->getFrenzyStartedSignal() : nullptr;
    m_frenzyEnded = hud ? hud->getFrenzyEndedSignal() : nullptr;
    if (m_frenzyStarted) {
        m_frenzyStarted->connect(this, &GameLevel::onFrenzyStarted);
    }
    if (m_frenzyEnded) {
        m_frenzyEnded->connect(this, &GameLevel::onFrenzyEnded);
    }
}

IClickFrenzyMeter* GameLevel::getClickFrenzyMeter() {
    ILevelHUD* const hud = getHUD();
    return hud ? hud->getFrenzyMeter() : nullptr;
}

// Spends a jackpot only while landed plus flying coins are below the goal and the HUD takes the
// new count; e.g. with 3 left the HUD is asked for 2, and on refusal m_jackpots stays 3.
void GameLevel::onChestTapped() {
    ILevelHUD* const hud = getHUD();
    if (hud && !landedPlusFlyingReachedGoal() && hud->setJackpots(m_jackpots - 1, true)) {
        --m_jackpots;
        logGameEvent("jackpot spent, " + std::to_string(m_jackpots) + " left");
    }
}

// Compares whole coins: 9.9 landed against a goal of 10 is 9 < 10, so not reached.
bool GameLevel::coinGoalReached() {
    ILevelHUD* const hud = getHUD();
    return hud && hud->hasCoinScale() &&
           static_cast<int>(hud->getLandedCoins()) >= static_cast<int>(hud->getCoinGoal());
}

bool GameLevel::landedPlusFlyingReachedGoal() {
    ILevelHUD* const hud = getHUD();
    return hud && hud->hasCoinScale() &&
           static_cast<int>(hud->getLandedPlusFlying()) >= static_cast<int>(hud->getCoinGoal());
}

// ---- the chapter's questions

IVelmarisGameMgr* GameLevel::getTooltipHost() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    return manager ? manager->getTooltipHost() : nullptr;
}

// Untimed when levelTime is at least kTimedLimit or the HUD has no game timer.
bool GameLevel::isTimed() {
    ILevelHUD* const hud = getHUD();
    return getDataClass()->levelTime < kTimedLimit && hud && hud->hasGameTimer();
}

// With no state these four questions answer true, while isClickFrenzy and isPlayingNormally answer
// false.
bool GameLevel::isDone() {
    LevelState* const state = getCurrentState();
    return !state || state->isDone();
}

bool GameLevel::isPlayOver() {
    LevelState* const state = getCurrentState();
    return !state || state->isPlayOver();
}

bool GameLevel::isStateActive() {
    LevelState* const state = getCurrentState();
    return !state || state->isActive();
}

bool GameLevel::isBeforeTally() {
    LevelState* const state = getCurrentState();
    return !state || state->isBeforeTally();
}

bool GameLevel::isClickFrenzy() {
    LevelState* const state = getCurrentState();
    return state && state->isClickFrenzy();
}

bool GameLevel::isPlayingNormally() {
    LevelState* const state = getCurrentState();
    return state && !state->isClickFrenzy() && state->isPlayingNormally();
}

// Outside the play state, once the delay has run out, the stored music name is cleared; otherwise
// nothing changes.
void GameLevel::startMusicNow() {
    if (getCurrentState() != &playState && m_musicDelay <= 0.0f) {
        m_musicName.clear();
    }
}

// True only when coins are below the goal (or there is no HUD), the board is quiet, no cell is
// busy, the level is fully faded in and no object is held.
bool GameLevel::isObjectSetEmpty() {
    ILevelHUD* const hud = getHUD();
    const bool coinsBelowGoal = !hud || static_cast<int>(hud->getLandedCoins()) < static_cast<int>(hud->getCoinGoal());
    return coinsBelowGoal && m_quiet && m_busyCells.empty() && m_fadeValue >= 1.0f && m_busyObjects.empty();
}

// Objects are held and let go by pointer; isObjectSetEmpty requires none to remain.
void GameLevel::updateObjectSet(bool release, const void* object) {
    if (release) {
        m_busyObjects.erase(object);
    } else {
        m_busyObjects.insert(object);
    }
}

void GameLevel::copyBuildingTierName(std::string& tier, std::string& rankName, std::string& rankString,
                                     int& rankValue) {
    tier = getDataClass()->buildingTierName;
    // The rank outputs are written only after a rank was reached; otherwise they keep the caller's
    // values.
    if (m_rankReached) {
        rankName = m_reachedRank.rankName;
        // The rank's world points under the name the money count awarded them under as its bar passed the rank:
        // the chapter keeps one value per name, so they are counted once.
        rankString = m_reachedRank.tierId;
        rankValue = m_reachedRank.worldPoints;
    }
}

// Null is ignored; the object at once takes the current fade, as do all held ones. Adding the same
// object twice holds it twice.
void GameLevel::addLevelObject(engine::Component* object) {
    if (!object) {
        return;
    }
    m_levelObjects.emplace_back(object);
    for (const engine::Ref<engine::Component>& held : m_levelObjects) {
        held->setOpacity(getFadeLevel());
    }
}

// Removes every entry that points at the object.
void GameLevel::removeLevelObject(engine::Component* object) {
    m_levelObjects.erase(
        std::remove_if(m_levelObjects.begin(), m_levelObjects.end(),
                       [object](const engine::Ref<engine::Component>& held) { return held.get() == object; }),
        m_levelObjects.end());
}

// Replaces the caller's set rather than adding to it.
void GameLevel::getProhibitedTooltips(std::set<std::string>& tooltips) {
    tooltips = getDataClass()->prohibitedTooltips;
}

// ---- self-destruction

void GameLevel::selfDestruct() {
    // A second call while already self-destructing does nothing.
    if (getCurrentState() == &selfDestructState) {
        return;
    }
    // The level holds itself so it outlives its other owners while fading out.
    m_selfHold = this;
    // Ticks come from the engine's update signal, connected once.
    if (engine::gEngine && !m_tickConnected) {
        engine::gEngine->updateSignal.connect(this, &GameLevel::onSelfDestructTick);
        m_tickConnected = true;
    }
    switchState(&selfDestructState);
}

// Each engine tick drives the fade toward 0 and the current state's update.
void GameLevel::onSelfDestructTick(engine::UpdateContext* context) {
    // Held: the state lets go of the level's own reference once it has faded out.
    const engine::Ref<GameLevel> hold(this);
    m_fadeTarget = 0.0f;
    if (m_fadeValue != 0.0f) {
        stepFadeToward(0.0f, context->dt);
    }
    if (LevelState* const state = getCurrentState()) {
        state->update(context->dt);
    }
}
