// The click frenzy in the level: the frenzy state in which clicks pay cells out, the bookkeeping of the clicked cells
// with the perfect frenzy, and the cool-down that bursts the board before play resumes.
#include "engine/Component.h"
#include "engine/Random.h"
#include "game/board/BoardOrder.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"

namespace {

constexpr const char* kHoverMode = "clickfrenzy_hover";
// A perfect frenzy drains the rest of the meter fast from this long after its last click.
constexpr float kPerfectDrainDelay = 0.75f;
const engine::Vector2<float> kFrenzyScreenCentre{500.0f, 300.0f};

void showBacking(engine::Component* backing, bool shown) {
    if (!backing) {
        return;
    }
    if (shown) {
        backing->suppressedFlags &= ~engine::kFlagVisible;
    } else {
        backing->suppressedFlags |= engine::kFlagVisible;
    }
    backing->setOpacity(shown ? 1.0f : 0.0f);
}

float uniformUpTo(float max) {
    return static_cast<float>(engine::rand()) / 32767.0f * max;
}

} // namespace

void GameLevel::onFrenzyCellClicked(IGameCell* cell) {
    ILevelHUD* const hud = getHUD();
    if (hud) {
        hud->frenzyIntroDone();
    }
    if (!cell) {
        return;
    }
    m_clickedCells.insert(cell);
    if (m_clickedCells.size() < m_destructibleCells.size()) {
        return;
    }
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        ILayeredSceneObject* const object = cell->asSceneObject();
        const engine::Vector2<float> at = object ? object->getScenePosition() : kFrenzyScreenCentre;
        manager->fireScoringEvent("perfectclickfrenzy", at, 0, std::string());
        manager->fireScoringEvent("perfectclickfrenzyabspos", kFrenzyScreenCentre, 0, std::string());
    }
    if (hud) {
        hud->startFastDrainCountdown(kPerfectDrainDelay);
    }
}

// ---- the frenzy

void GameLevel::LevelClickFrenzyState::enter() {
    GameLevel& level = *owner;
    level.m_quiet = true;
    if (level.m_meter) {
        level.m_meter->setRunning(false);
    }
    showBacking(level.getFrenzyBacking(), true);
    showBacking(level.getNormalBacking(), false);
    if (ILevelHUD* const hud = level.getHUD()) {
        hud->setTimerRunning(false);
    }
}

void GameLevel::LevelClickFrenzyState::update(float dt) {
    GameLevel& level = *owner;
    if (level.m_meter) {
        level.m_meter->update(dt);
    }
    if (!level.m_board) {
        return;
    }
    level.m_board->update(dt);
    for (int pass = 0; level.m_boardChanged && pass < kSettlePasses; ++pass) {
        level.refreshEnergy();
        level.m_boardChanged = false;
        level.m_board->update(0.00001f);
    }
}

void GameLevel::LevelClickFrenzyState::exit() {
    GameLevel& level = *owner;
    level.m_quiet = false;
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->updateGrowStars();
    }
    showBacking(level.getFrenzyBacking(), false);
    showBacking(level.getNormalBacking(), true);
}

// ---- the cool-down

void GameLevel::LevelClickFrenzyCooldownState::enter() {
    GameLevel& level = *owner;
    const std::set<IGameCell*> cells = level.m_allCells;
    for (IGameCell* cell : cells) {
        cell->setViewMode(kHoverMode, false);
    }
    timer = kExplodeDelay;
    exploded = false;
    // A copy: a cell that pays out may leave the level, and so the set. In board order, as every pass over the
    // cells that draws random numbers, so that each cell gets the same one in every build.
    const std::vector<IGameCell*> clicked = inBoardOrder(level.m_clickedCells);
    for (IGameCell* cell : clicked) {
        if (level.m_clickedCells.count(cell)) {
            cell->setRewardDelay(uniformUpTo(0.1f));
            cell->hurryReward();
        }
    }
    if (ILevelHUD* const hud = level.getHUD()) {
        hud->setTimerRunning(false);
    }
}

void GameLevel::LevelClickFrenzyCooldownState::update(float dt) {
    GameLevel& level = *owner;
    if (level.m_meter) {
        level.m_meter->update(dt);
    }
    if (level.m_board) {
        level.m_board->update(dt);
    }
    timer -= dt;
    if (timer >= 0.0f) {
        return;
    }
    if (exploded) {
        level.switchState(&level.playState);
        return;
    }
    const std::vector<IGameCell*> cells = inBoardOrder(level.m_allCells);
    for (IGameCell* cell : cells) {
        if (level.m_allCells.count(cell)) {
            cell->notifyStateFloat(uniformUpTo(0.05f));
        }
    }
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        app->playSound("pathexplode13+", 1.0f, 1.0f);
    }
    timer = kResumeDelay;
    exploded = true;
}

void GameLevel::LevelClickFrenzyCooldownState::exit() {
    GameLevel& level = *owner;
    const std::set<IGameCell*> cells = level.m_allCells;
    for (IGameCell* cell : cells) {
        cell->setViewMode(kHoverMode, false);
    }
    level.m_clickedCells.clear();
    if (ILevelHUD* const hud = level.getHUD()) {
        hud->setTimerRunning(level.isTimed());
    }
}
