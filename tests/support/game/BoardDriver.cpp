// BoardDriver: the level's cell making, click routing, energizing and settle loop, on the fake level.
#include "tests/support/game/BoardDriver.h"

#include "data/DataAccess.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "game/board/Gameboard.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"

#include <algorithm>
#include <set>

namespace testsupport {

BoardDriver::BoardDriver() {
    level.recordChanges = false;
    level.cellMaker = [this](const FakeGameLevel::CellRequest& request) {
        return buildCell(request.cellClass, request.pathClass, request.pathId);
    };
    level.onRegister = [this](IGameCell* cell) { onRegistered(cell); };
}

BoardDriver::~BoardDriver() {
    release();
}

void BoardDriver::release() {
    energyCells.clear();
    m_board = nullptr;
}

Gameboard* BoardDriver::build(const std::string& boardName, const GameLevelClass* levelClass) {
    release();
    m_board = instantiate<Gameboard, GameboardClass>(boardName, nullptr);
    if (m_board) {
        m_board->init(&level, levelClass);
    }
    return m_board.get();
}

Gameboard* BoardDriver::build(GameboardClass* boardClass, const GameLevelClass* levelClass) {
    release();
    m_board = new Gameboard(boardClass);
    m_board->init(&level, levelClass);
    return m_board.get();
}

IGameCell* BoardDriver::buildCell(const std::string& cellClass, const std::string& pathClass,
                                  const std::string& pathId) {
    if (cellClass.empty()) {
        return nullptr;
    }
    IGameCell* const cell = instantiate<IGameCell, CellClass>(cellClass, nullptr);
    IPathHost* const host = cell ? cell->asPathHost() : nullptr;
    IDynamicPathHost* const dynamic = host ? host->asDynamicPathHost() : nullptr;
    if (dynamic && !pathId.empty() && m_board) {
        const PathId id = m_board->makePathId(pathId);
        if (id.isValid()) {
            dynamic->setPath(id, pathClass);
        }
    }
    return cell;
}

void BoardDriver::onRegistered(IGameCell* cell) {
    IEnergyCell* const energy = cell->asEnergyCell();
    if (!energy || std::find(energyCells.begin(), energyCells.end(), energy) != energyCells.end()) {
        return;
    }
    energyCells.push_back(energy);
    energy->getPathsCompletedSignal().connect(this, &BoardDriver::onPathsCompleted);
}

void BoardDriver::onPathsCompleted(ICellPathSegment::SegmentList& path) {
    routes.push_back(path);
}

bool BoardDriver::click(const engine::Vector2<float>& point, int button) {
    IPot* const pot = m_board ? m_board->getPotAt(point) : nullptr;
    if (!pot) {
        return false;
    }
    pot->onClick(button);
    return true;
}

void BoardDriver::refreshEnergy() {
    std::set<ICellPathSegment*> shared;
    for (IEnergyCell* cell : energyCells) {
        cell->releaseEnergized(shared);
    }
    for (IEnergyCell* cell : energyCells) {
        cell->reenergize();
    }
    for (IEnergyCell* cell : energyCells) {
        cell->collectEnergized(shared);
    }
    for (IEnergyCell* cell : energyCells) {
        cell->resolveShared(shared);
    }
}

void BoardDriver::findCompletedPaths() {
    for (IEnergyCell* cell : energyCells) {
        cell->findCompletedPaths();
    }
}

void BoardDriver::frame(float dt) {
    if (!m_board) {
        return;
    }
    const bool changed = level.boardChanged;
    if (changed) {
        refreshEnergy();
    }
    m_board->update(dt);
    int passes = 0;
    while (level.boardChanged && passes < kSettlePasses) {
        ++passes;
        refreshEnergy();
        level.boardChanged = false;
        m_board->update(0.00001f);
    }
    if (changed || passes > 0) {
        findCompletedPaths();
    }
    if (level.boardChanged) {
        ++unsettledFrames;
    }
}

} // namespace testsupport
