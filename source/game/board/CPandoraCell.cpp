// The pandora cell: its reward name opens the box into the pool's next cell.
#include "game/board/CPandoraCell.h"

#include "data/PathId.h"
#include "data/classes/CellClass.h"
#include "game/board/CellSpawningPool.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <set>

CPandoraCell::CPandoraCell(CellClass* cellClass) : CNormalCell(cellClass) {
    // Like an energy cell: the class's explicit path, or "0".
    CPathedCell::setPath(PathId::makeInvalid(), "normal");
}

CPandoraCell::~CPandoraCell() = default;

// In click frenzy the box stays shut and only "star" is returned. Otherwise the switch target is
// set first, so the cell can become the drawn cell.
std::string CPandoraCell::getRewardName() {
    INormalGameLevel* const level = getLevel();
    if (level && level->isClickFrenzy()) {
        return "star";
    }
    prepareRelease();
    return "__noreward";
}

void CPandoraCell::prepareRelease() {
    CellSpawningPool* const pool = getSpawningPool();
    if (!pool) {
        return;
    }
    std::string cellClass, pathClass, pathId;
    std::set<std::string> tags;
    // The false flag draws the entry without the level's class check. When nothing is drawn, no
    // switch target is set.
    if (pool->drawEntry(cellClass, pathClass, pathId, tags, false)) {
        setSwitchTarget(cellClass, pathClass, pathId);
        logGameEvent("pandora opens into " + cellClass);
    }
}

CellSpawningPool* CPandoraCell::getSpawningPool() {
    // Once a pool is found it is reused. A null result is not cached, so later calls search again.
    if (m_pool) {
        return m_pool.get();
    }
    // The energize entry for the cell's colour is tried first. The class attributes, with no
    // suffix, are the fallback.
    if (!m_colour.empty()) {
        if (const CellEffectEntry* const entry = getCellClass()->findEnergizeEntry(m_colour)) {
            m_pool = poolFrom(entry->attributes, m_colour);
        }
    }
    if (!m_pool) {
        m_pool = poolFrom(getCellClass()->classAttributes, std::string());
    }
    return m_pool.get();
}

CellSpawningPool* CPandoraCell::poolFrom(const engine::Params& attributes, const std::string& suffix) {
    INormalGameLevel* const level = getLevel();
    if (!level) {
        return nullptr;
    }
    CellSpawningPool* pool = nullptr;
    const std::string instance = attributes.getString("usespawningpoolinstance", "");
    if (!instance.empty()) {
        pool = level->findSpawningPool(instance);
    }
    const std::string poolClass = attributes.getString("usespawningpoolclass", "");
    // A pool class, when named, replaces any instance found above. For class "box", pool class
    // "gems" and colour "red", the name is "box_gemsred".
    if (!poolClass.empty()) {
        // One instance per class and colour, so pandoras of one class and colour take turns through its entries.
        pool = level->createSpawningPool(getCellClass()->name + "_" + poolClass + suffix, poolClass);
    }
    return pool;
}
