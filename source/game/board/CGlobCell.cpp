// The glob cells: their sickness, their turn-end attacks and the debug click.
#include "game/board/CGlobCell.h"

#include "data/PathId.h"
#include "data/classes/CellClass.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/ICellPathSegment.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"

CGlobCell::CGlobCell(CellClass* cellClass)
    : CNormalCell(cellClass), m_spawnSicknessLeft(cellClass->classAttributes.getInt("spawnsicknessturns", 0)) {
    // A glob joins no sides: the path-making fills in a shape for an invalid id, which is taken back here.
    CNormalCell::setPath(PathId::makeInvalid(), "normal");
    if (m_segment) {
        m_segment->setPathId(PathId::makeInvalid());
    }
}

CGlobCell::~CGlobCell() = default;

void CGlobCell::onTurnEnded() {
    const int previous = m_spawnSicknessLeft--;
    if (previous >= 1) {
        return;
    }
    INormalGameLevel* const level = getLevel();
    if (level && level->isClickFrenzy()) {
        return;
    }
    attack();
}

void CGlobCell::onPotClick(int button) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (button == 0 && services && services->isDebugMode() && services->isCtrlHeld()) {
        onTurnEnded();
        return;
    }
    CNormalCell::onPotClick(button);
}

void CAcidGlobCell::attack() {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->spitAcidOnCoins(std::string(), getScenePosition());
    }
}

CStarGlobCell::CStarGlobCell(CellClass* cellClass)
    : CGlobCell(cellClass), m_eatNumStars(cellClass->classAttributes.getInt("eatnumstars", 1)) {}

// Asking a meter that has no star left to give takes nothing, so the attack ends there: a count of any size costs
// at most one ask past the meter's stars.
void CStarGlobCell::attack() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    for (int i = 0; i < m_eatNumStars; ++i) {
        if (!manager->removeFrenzyStar(getScenePosition())) {
            return;
        }
    }
}
