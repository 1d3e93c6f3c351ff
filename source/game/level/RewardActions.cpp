// What each kind of reward action does when it starts.
#include "game/level/RewardActions.h"

#include "data/Direction.h"
#include "data/ElementReaders.h"
#include "data/PrintLog.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Text.h"
#include "game/IGameAppServices.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/level/ICellReward.h"
#include "game/level/INormalGameLevel.h"
#include "game/level/IUnlockProcessor.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"

#include <algorithm>
#include <set>

namespace {

// A null scene object gives a default-constructed vector, so a reward with no scene object still
// has a position to pop at.
engine::Vector2<float> scenePositionOf(ISceneObject* object) {
    return object ? object->getScenePosition() : engine::Vector2<float>();
}

// Both a null reward and a reward without a scene object end in that same default position.
engine::Vector2<float> rewardPosition(ICellReward* reward) {
    return scenePositionOf(reward ? reward->asObject() : nullptr);
}

} // namespace

// ---- coin

void CoinPopRewardAction::perform() {
    // Each parameter has a default. A reward without "flipanim", "points" or "value" flips
    // "copperCoinFlip", pops a coin of value 1 and adds 1 point.
    const std::string animation = m_parameters.getString("flipanim", "copperCoinFlip");
    const int points = m_parameters.getInt("points", 1);
    const int value = m_parameters.getInt("value", 1);
    const engine::Vector2<float> position = rewardPosition(m_reward);
    IGameAppServices* const services = IGameAppServices::getInstance();
    // Without app services or a current normal level nothing happens at all: no coin and no
    // points.
    INormalGameLevel* const level = services ? services->getCurrentLevel() : nullptr;
    if (!level) {
        return;
    }
    // Out-of-range values are only logged. A value of 5 writes the warning and is still popped as
    // 5.
    if (value > 3 || value < 1) {
        printLog("WARNING VALUE PROCESSED OUT OF EXPECTED RANGE! %s: %d\n", animation.c_str(), value);
    }
    level->popCoin(animation, value, position);
    // Points go to the owner the level has booked for the reward's cell. A reward without a cell,
    // or with an unowned cell, pops its coin and adds no points.
    if (IUnlockProcessor* const owner = m_cell ? level->getCellOwner(m_cell) : nullptr) {
        owner->addPoints(points);
    }
}

// ---- star

void StarRewardAction::perform() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    // The star rises from the cell's scene position when the cell has a scene object, and
    // otherwise from the reward's position.
    ILayeredSceneObject* const cellObject = m_cell ? m_cell->asSceneObject() : nullptr;
    manager->addStar(1.0f, 0.0f, cellObject ? cellObject->getScenePosition() : rewardPosition(m_reward));
}

// ---- time

void TimeRewardAction::perform() {
    // An empty "fx" fires nothing. The event also needs both the shell and the reward's scene
    // object.
    const std::string fx = m_parameters.getString("fx", "");
    IShellApp* const shell = IShellApp::getInstance();
    ISceneObject* const object = m_reward ? m_reward->asObject() : nullptr;
    if (shell && object && !fx.empty()) {
        fireEventAtSceneObject(*object, *shell, fx);
    }
    std::vector<std::string> sounds;
    // Each listed entry is trimmed and blank entries are skipped, so stray separators play
    // nothing. Sounds need the app instance, but the freeze below does not.
    splitList(true, sounds, m_parameters.getString("sounds", ""));
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string& sound : sounds) {
            const std::string name = engine::trim(sound);
            if (!name.empty()) {
                app->playSound(name, 1.0f, 1.0f);
            }
        }
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    // In a timed game mode the timer freezes for "freezetime" seconds (10 when absent). Without a
    // mode class, or in an untimed mode, the manager is set frozen instead.
    const GameModeClass* const mode = manager->getGameModeClass();
    if (mode && mode->timedMode) {
        manager->addFreeze(m_parameters.getFloat("freezetime", 10.0f));
    } else {
        manager->setFrozen(true, false, false);
    }
}

// ---- lightning

void LightningRewardAction::perform() {
    // The members must be read before collectCells, which uses m_doWholeColumn and
    // m_directionalBolt. All cells are gathered before any is zapped, so a zap that clicks a cell
    // cannot change the walk.
    m_doWholeColumn = m_parameters.getBool("dowholecolumn", true);
    m_directionalBolt = m_parameters.getBool("directionalbolt", false);
    m_energizeColour = m_parameters.getString("energizecolour", "copper");
    for (IGameCell* const cell : collectCells()) {
        zap(cell);
    }
}

std::vector<IGameCell*> LightningRewardAction::collectCells() {
    std::vector<IGameCell*> cells;
    IPotContents* const contents = m_cell ? m_cell->asPotContents() : nullptr;
    IPot* const start = contents ? contents->getHost() : nullptr;
    if (!start) {
        return cells;
    }
    // Only with "directionalbolt" set, and only when the cell has a direction, does the bolt take
    // that direction. Otherwise it uses a default Direction and its opposite.
    const Direction* const own = m_directionalBolt ? m_cell->getDirection() : nullptr;
    const Direction direction = own ? *own : Direction();
    for (const Direction& d : {direction, direction.opposite()}) {
        // A pot is visited once per side, so a board whose links run in a circle cannot hold the bolt.
        std::set<IPot*> visited;
        // Each side walks from the start pot until a null neighbour or a pot already visited on
        // that side. m_doWholeColumn picks getNeighbour3 over getNeighbour2 for each step.
        for (IPot* pot = start; pot && visited.insert(pot).second;
             pot = m_doWholeColumn ? pot->getNeighbour3(d) : pot->getNeighbour2(d)) {
            // A pot that is not a host pot is stepped over, not stopped at.
            if (!pot->asHostPot()) {
                continue;
            }
            IPotContents* const held = pot->getContents();
            IGameCell* const cell = held ? held->asGameCell() : nullptr;
            // Skips the reward's own cell (the start pot is walked on both sides), cells already
            // zapped, and cells already gathered on the first side.
            if (cell && cell != m_cell && !cell->isZapped() &&
                std::find(cells.begin(), cells.end(), cell) == cells.end()) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Without an owner of the reward's cell there is no network to link to: the cell is only marked.
void LightningRewardAction::zap(IGameCell* cell) {
    // The cell is marked whether or not the network takes it. query is asked with the reward's
    // cell as source.
    cell->lightningZapped(m_energizeColour);
    IUnlockProcessor* const owner = m_cell ? m_cell->getOwner() : nullptr;
    if (owner && owner->query(m_cell, cell)) {
        cell->reward(owner->getEnergizeColour());
    }
}

void FrenzyLightningRewardAction::zap(IGameCell* cell) {
    // No owner is asked, so every collected cell is clicked through onClick(0) whether or not an
    // unlock holds it.
    cell->lightningZapped(m_energizeColour);
    cell->onClick(0);
}
