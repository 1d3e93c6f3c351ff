// The level's states: the intro, the play frame with its settle loop, payouts, timer and spawning, the cool-down
// with its win actions, the post-level chooser and counts, done and the self-destruction.
#include "data/MessageMap.h"
#include "data/PrintLog.h"
#include "data/classes/ApplicationClasses.h"
#include "game/IGameAppServices.h"
#include "game/board/BoardOrder.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/AutoCellLimiter.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/level/ILevelHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"

#include <algorithm>
#include <cmath>

namespace {

// Sends the message through the services' message map; when there is no services instance the
// message is dropped, so callers need no null check of their own.
void dispatch(const char* message) {
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        dispatchMessage(message, services->getMessageMap());
    }
}

} // namespace

// Plays each name once, since the set holds no duplicates, with both numeric arguments at 1.0.
// Without an app instance nothing plays and nothing fails.
void GameLevel::playSounds(const std::set<std::string>& names) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (!app) {
        return;
    }
    for (const std::string& name : names) {
        app->playSound(name, 1.0f, 1.0f);
    }
}

// ---- intro

void GameLevel::LevelIntroState::enter() {
    // The order matters: the building's darkness is reset, the fade is aimed at 1, and the board
    // gets one small step before refreshEnergy, so energy is computed from an updated board. The
    // building sequence then starts, and the layout is shown.
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    if (level.m_host) {
        level.m_host->setBuildingDarkness(0.0f, false, false);
    }
    level.playSounds(data.levelPresentSounds);
    level.setFadeTarget(1.0f);
    if (level.m_board) {
        level.m_board->update(0.003f);
    }
    level.refreshEnergy();
    if (level.m_host) {
        level.m_host->startBuildingSequence();
    }
    // No layout name is given. The time argument is the sum of fade and warm-up time, for example
    // 1.5 + 2.0 = 3.5, and onLayoutDone follows when the layout ends.
    showLayout(std::string(), LayoutSource(), data.fadeTime + data.warmupTime, 0.5f, false, false, false);
}

void GameLevel::LevelIntroState::onLayoutDone() {
    // The play tip is optional, and so is the manager. Either way the level moves on to play in
    // the same call.
    if (owner->m_playTip) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->showModalScreen(owner->m_playTip.get());
        }
    }
    owner->switchState(&owner->playState);
}

// ---- play

void GameLevel::LevelPlayState::enter() {
    // Both timers start full. The first endpoint spawn waits a whole spawnEndpointDelay, and the
    // board counts as settled only after boardSettledTime of calm.
    GameLevel& level = *owner;
    level.takeTimeSinceMark();
    if (ILevelHUD* const hud = level.getHUD()) {
        hud->setAcidEnabled(true);
        hud->setLevelActive(true);
    }
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->setLastLevelEntry(std::string());
    }
    endpointSpawnTimer = level.getDataClass()->spawnEndpointDelay;
    settleTimer = level.getDataClass()->boardSettledTime;
}

void GameLevel::LevelPlayState::exit() {
    GameLevel& level = *owner;
    // The order of the HUD calls matters: the timer freeze is broken before the level is
    // deactivated, and the timer is stopped after that. This leaves no frozen or running timer
    // behind for the cool-down.
    level.m_quiet = false;
    if (ILevelHUD* const hud = level.getHUD()) {
        hud->removeAllAcid();
        hud->setAcidEnabled(false);
        if (hud->hasGameTimer()) {
            hud->breakTimerFreeze();
        }
        hud->setLevelActive(false);
        if (hud->hasGameTimer()) {
            hud->setTimerRunning(false);
        }
    }
    if (level.m_meter) {
        level.m_meter->setRunning(false);
    }
}

void GameLevel::LevelPlayState::suspend() {
    // Only the HUD's active flag changes here; settle, spawn and timer state stay as they are for
    // resume.
    if (ILevelHUD* const hud = owner->getHUD()) {
        hud->setLevelActive(false);
    }
}

void GameLevel::LevelPlayState::resume() {
    if (ILevelHUD* const hud = owner->getHUD()) {
        hud->setLevelActive(true);
    }
}

void GameLevel::LevelPlayState::update(float dt) {
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    ILevelHUD* const hud = level.getHUD();
    const bool timerHeld = level.isTimed();

    // A single busy frame refills settleTimer. Settling therefore needs boardSettledTime of
    // consecutive calm frames. With 0.5 and dt 0.1, the fifth calm frame reaches 0 and counts as
    // settled.
    const bool unsettled =
        !level.m_busyCells.empty() || !level.m_processors.empty() || (level.m_board && level.m_board->hasEmptiedPots());
    if (unsettled) {
        settleTimer = data.boardSettledTime;
    } else {
        settleTimer -= dt;
    }
    const bool quietFrame = !unsettled;
    const bool settled = settleTimer <= 0.0f;

    // A pending payout waits until the board has settled, and payOut clears the flag, so it pays
    // once.
    if (settled && level.m_payoutPending) {
        payOut(timerHeld);
    }

    // The quiet delay counts down every frame. The level is quiet only when this frame is calm
    // (settling itself is not needed) and the delay has gone below zero.
    level.m_quietDelay -= dt;
    level.m_quiet = quietFrame && level.m_quietDelay < 0.0f;
    if (hud) {
        hud->setFrenzyAllowed(settled);
    }

    // Switches to the hurry-up music once the time left drops under the warning time. For example,
    // a total of 60 with 50 elapsed leaves 10, which is under a warning of 15. Comparing the music
    // name first keeps the switch from repeating every frame.
    if (timerHeld && hud->isTimerElapsing() &&
        hud->getTimerTotal() - hud->getTimerElapsed() < hud->getTimerWarningTime() &&
        level.m_musicName != data.hurryUpMusic) {
        level.m_musicName = data.hurryUpMusic;
        level.m_musicDelay = 0.01f;
    }
    // The HUD timer and the meter run only on a settled board that has at least desiredEndpoints
    // energy cells.
    const bool enoughEndpoints = static_cast<int>(level.m_energyCells.size()) >= data.desiredEndpoints;
    if (hud && hud->hasGameTimer()) {
        hud->setTimerRunning(settled && enoughEndpoints && timerHeld);
    }
    if (timerHeld) {
        driveTimer(dt, settled);
    }
    if (level.m_meter) {
        level.m_meter->setRunning(settled && enoughEndpoints);
        level.m_meter->update(dt);
    }

    // Nothing spawns while the board is unsettled or once the coin goal is reached. Below the
    // endpoint target, the delay counts down and then spawns and refills, so a delay of 2 with dt
    // 0.5 spawns every fourth settled frame. At or above the target, the pool spawns instead.
    if (settled && !level.coinGoalReached()) {
        if (static_cast<int>(level.m_energyCells.size()) < data.desiredEndpoints) {
            if (endpointSpawnTimer > 0.0f) {
                endpointSpawnTimer -= dt;
            }
            if (endpointSpawnTimer <= 0.0f) {
                endpointSpawnTimer = data.spawnEndpointDelay;
                level.spawnAtEndpoints();
            }
        } else {
            level.spawnFromPool(dt);
        }
    }
    // A copy: a spawner's cells may change the level's lists.
    const std::list<engine::Ref<AutoCellSpawner>> spawners = level.m_spawners;
    for (const engine::Ref<AutoCellSpawner>& spawner : spawners) {
        spawner->update(dt);
    }
    level.updateUnlockProcessors(dt);
    // Settling runs after the spawners and unlock processors, so their board changes are resolved
    // within the same frame.
    settleBoard(dt);

    // The goal is tested before the timer, so a goal reached as time runs out still fires the
    // "lastcoin" event. Cool-down enter tests the goal again to decide the result.
    if (level.landedPlusFlyingReachedGoal()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->triggerMidasEvent("lastcoin");
        }
        onPlayOver();
    } else if (timerHeld && hud->getTimerTotal() - hud->getTimerElapsed() <= 0.0f) {
        onPlayOver();
    }
}

void GameLevel::LevelPlayState::payOut(bool timerHeld) {
    GameLevel& level = *owner;
    ILevelHUD* const hud = level.getHUD();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // The jackpot route needs at least one jackpot and a ready chest; otherwise the ordinary
    // chest-tapped message goes out.
    if (level.m_jackpots >= 1 && hud && hud->isJackpotChestReady()) {
        if (manager) {
            manager->triggerMidasDudeEvent("tapchest");
        }
    } else {
        dispatch(messages::kChestTapped);
    }
    ++level.m_chestTaps;
    // Works from a snapshot in board order. The count check skips cells that an earlier cell's
    // onTurn removed from m_allCells.
    const std::vector<IGameCell*> cells = inBoardOrder(level.m_allCells);
    for (IGameCell* cell : cells) {
        if (level.m_allCells.count(cell)) {
            cell->onTurn();
        }
    }
    if (timerHeld) {
        hud->breakTimerFreeze();
    }
    // Each cool-down above zero drops by one per payout; entries already at zero stay at zero.
    for (auto& entry : level.m_cooldownLeft) {
        if (entry.second >= 1) {
            --entry.second;
        }
    }
    level.m_payoutPending = false;
}

void GameLevel::LevelPlayState::driveTimer(float dt, bool) {
    GameLevel& level = *owner;
    ILevelHUD* const hud = level.getHUD();
    const float total = hud->getTimerTotal();
    // Elapsed time advances only when no freeze time is left, the freeze is broken, the board is
    // settled and enough endpoints exist. It is capped at the total.
    if (hud->getTimerFreezeLeft() <= 0.0f && hud->isTimerFreezeBroken() && settleTimer <= 0.0f &&
        static_cast<int>(level.m_energyCells.size()) >= level.getDataClass()->desiredEndpoints) {
        hud->setTimerElapsed(std::min(total, hud->getTimerElapsed() + dt));
    }
    // Elapsed over a total of 0 or less counts as all of it.
    const float fraction = total > 0.0f ? hud->getTimerElapsed() / total : 1.0f;
    if (level.m_host) {
        // The same fraction drives darkness and build progress, so a total of 90 with 45 elapsed
        // gives 0.5 for both.
        level.m_host->setBuildingDarkness(fraction, true, false);
        level.m_host->setBuildProgress(fraction);
    }
}

void GameLevel::LevelPlayState::settleBoard(float dt) {
    GameLevel& level = *owner;
    const bool changedAtStart = level.m_boardChanged;
    // When the board changed before this call, the flag is still true after the first update. The
    // loop therefore runs at least one pass.
    if (changedAtStart) {
        level.refreshEnergy();
    }
    if (level.m_board) {
        level.m_board->update(dt);
    }
    int passes = 0;
    // Each pass refreshes energy and steps the board by a negligible time, letting chained changes
    // resolve without advancing play. The loop stops after kSettlePasses passes even if the board
    // keeps changing.
    while (level.m_boardChanged && passes < kSettlePasses) {
        level.refreshEnergy();
        level.m_boardChanged = false;
        if (level.m_board) {
            level.m_board->update(0.00001f);
        }
        ++passes;
    }
    // Completed paths are looked for only when something changed in this call.
    if (changedAtStart || passes > 0) {
        level.findCompletedPaths();
    }
    if (level.m_boardChanged) {
        printLog("COULDN'T REACH BOARD STEADYSTATE IN 4 TRIES\n");
    }
}

void GameLevel::LevelPlayState::onMouseDown(const engine::Vector2<int>& point, int button) {
    Gameboard* const board = owner->m_board.get();
    if (!board) {
        return;
    }
    // Screen points become board-local by subtracting the floored scene position. For example,
    // (300, 200) with an origin of (120.7, 80.2) gives (180, 120).
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> at(static_cast<float>(point.x) - std::floor(origin.x),
                                    static_cast<float>(point.y) - std::floor(origin.y));
    if (IPot* const pot = board->getPotAt(at)) {
        pot->onClick(button);
    }
}

void GameLevel::LevelPlayState::onMouseMove(const engine::Vector2<int>& point) {
    Gameboard* const board = owner->m_board.get();
    if (!board) {
        return;
    }
    const engine::Vector2<float> origin = board->getScenePosition();
    board->updateHover(engine::Vector2<float>(static_cast<float>(point.x) - std::floor(origin.x),
                                              static_cast<float>(point.y) - std::floor(origin.y)));
}

void GameLevel::LevelPlayState::onMouseWheel(const engine::Vector2<int>& point, int delta) {
    Gameboard* const board = owner->m_board.get();
    if (!board) {
        return;
    }
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> at(static_cast<float>(point.x) - std::floor(origin.x),
                                    static_cast<float>(point.y) - std::floor(origin.y));
    // Integer division turns wheel units into notches, truncating toward zero: 240 gives 2, -120
    // gives -1, and 60 gives 0, which is still logged and passed on.
    if (IPot* const pot = board->getPotAt(at)) {
        logGameEvent("wheel on a pot, " + std::to_string(delta / 120) + " notches");
        pot->onWheel(delta / 120);
    }
}

void GameLevel::LevelPlayState::onPlayOver() {
    owner->switchState(&owner->coolDownState);
}

// ---- cool-down

void GameLevel::LevelCoolDownState::enter() {
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    level.m_quiet = false;
    // wait gives the result a half-second delay before win actions or closing, and winActionsDone
    // makes the win actions run only once per cool-down.
    wait = 0.5f;
    winActionsDone = false;
    level.m_won = level.landedPlusFlyingReachedGoal();
    lost = !level.m_won;
    // On its own input layer: the HUD's buttons under the bubble take no click or hover while it shows; only the
    // always-allowed Menu button stays in reach.
    showLayout(level.m_won ? kLevelCompleteLayout : std::string(), layouts::kLevelComplete.source(data.name),
               data.minCooldownTime, 0.2f, false, false, true);
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->stopMusic();
    }
    level.playSounds(level.m_won ? data.levelCompleteSounds : data.levelFailSounds);
    // The character leaves his lines of play as it ends, for those of a won or a lost level, until the next level
    // binds the HUD and resets his conditions.
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->setMidasCondition(level.m_won ? "levelsucceeded" : "gamefailed", true);
    }
    dispatch(messages::kLevelCoolingDown);
}

void GameLevel::LevelCoolDownState::update(float dt) {
    GameLevel& level = *owner;
    // The board, energy, meter and unlock processors keep running under the result layout, so
    // coins in flight can still land.
    level.updateUnlockProcessors(dt);
    if (level.m_meter) {
        level.m_meter->update(dt);
    }
    if (level.m_board) {
        level.m_board->update(dt);
        level.refreshEnergy();
    }
    wait -= dt;
    ILevelHUD* const hud = level.getHUD();
    const bool calm = level.m_busyCells.empty() && !(hud && hud->isCoinScaleReceiving()) &&
                      !(level.m_board && level.m_board->hasEmptiedPots());
    // A won level first runs its win actions, which reset wait to 0.5. Closing then needs another
    // calm half second and also the layout's countdown below zero. A lost level goes straight to
    // the closing check.
    if (wait < 0.0f && calm) {
        if (!lost && !winActionsDone) {
            runWinActions();
        } else if (countdown < 0.0f) {
            closeLayout();
        }
    }
    LevelLayoutState::update(dt);
}

void GameLevel::LevelCoolDownState::runWinActions() {
    GameLevel& level = *owner;
    winActionsDone = true;
    dispatch(messages::kThawTimer);
    wait = 0.5f;
    // Only a pot whose host holds a game cell takes the show; dead, side and empty pots never do.
    std::set<IPot*> chosen;
    // Asks for one pot. When no pot passes the test, chosen stays empty and no cell is told.
    level.chooseRandomPots(
        1, chosen,
        [](IPot* pot, void*) {
            IPotContents* const contents = pot->getContents();
            return pot->asHostPot() && !pot->isSidePot() && contents && contents->asGameCell();
        },
        nullptr);
    for (IPot* pot : chosen) {
        // The test above guarantees that the contents and their game cell exist here.
        pot->getContents()->asGameCell()->onLevelDone(0.15f, 2.0f);
    }
}

// The chapter's statistics page pays for "targettime" - "time", the time saved. A level played in an untimed game
// allows the time it took, so that time saves nothing and waiting pays nothing; a timed level's time count adds the
// time it had left.
void GameLevel::LevelCoolDownState::exit() {
    GameLevel& level = *owner;
    if (inUntimedGame()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->addStat("time", level.m_playTime);
            manager->addStat("targettime", level.m_playTime);
        }
    }
    LevelLayoutState::exit();
}

void GameLevel::LevelCoolDownState::onLayoutDone() {
    // Passing itself records the cool-down in the state history before the next state is chosen.
    owner->chooseNextPostLevelState(this);
}

bool GameLevel::inUntimedGame() {
    // Without a game-mode instance the game does not count as untimed.
    return IGameMode::getInstance() && !IGameMode::isTimedMode();
}

// ---- post-level counts

void GameLevel::chooseNextPostLevelState(LevelState* asking) {
    switchState(choosePostLevelState(asking));
}

GameLevel::LevelState* GameLevel::choosePostLevelState(LevelState* asking) {
    // A null asker clears the history and starts the sequence afresh. A state counts as seen only
    // once it has asked through here, so each post-level state is offered at most once.
    if (asking) {
        m_stateHistory.insert(asking);
    } else {
        m_stateHistory.clear();
    }
    auto seen = [this](LevelState* state) { return m_stateHistory.count(state) != 0; };
    // A lost level fades out and goes to done once; after that the answer is null.
    if (!isWon()) {
        m_fadingToBuilding = true;
        m_fadeTarget = 0.0f;
        return seen(&doneState) ? nullptr : &doneState;
    }
    // A won level goes through the time count (if timed), then the jackpot count (money level,
    // untimed mode, jackpot chest in use), then the money count, then done. A won, timed money
    // level in a timed mode goes cool-down, time count, money count, done, null.
    if (isTimed() && !seen(&timeCountState)) {
        return &timeCountState;
    }
    IGameMode* const mode = IGameMode::getInstance();
    GameModeClass* const modeClass = mode ? mode->getGameModeClass() : nullptr;
    const bool timedGame = modeClass && modeClass->timedMode;
    if (countsMoney() && !timedGame && getDataClass()->useJackpotChest && !seen(&jackpotCountState)) {
        return &jackpotCountState;
    }
    m_fadingToBuilding = true;
    m_fadeTarget = 0.0f;
    // A won level that counts no money fades out and ends here, with neither money count nor done.
    if (!countsMoney()) {
        return nullptr;
    }
    if (!seen(&countMoneyState)) {
        return &countMoneyState;
    }
    return seen(&doneState) ? nullptr : &doneState;
}

// ---- self-destruction

void GameLevel::SelfDestructState::enter() {
    owner->m_fadeTarget = 0.0f;
    if (owner->isTimed()) {
        // The HUD timer is reset only for a timed level, which reads the HUD without a null check.
        owner->getHUD()->resetTimer();
    }
}

void GameLevel::SelfDestructState::update(float) {
    // Exact equality: the level's hold on itself is dropped only once the fade value has reached
    // the target of 0 exactly.
    if (owner->m_fadeValue == owner->m_fadeTarget) {
        owner->m_selfHold = nullptr;
    }
}
