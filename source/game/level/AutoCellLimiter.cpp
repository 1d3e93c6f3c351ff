// The level's cell limiters and automatic spawners, and the pattern-resolved class sets they count.
#include "game/level/AutoCellLimiter.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellClass.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "game/shell/ShellFunctions.h"
#include "game/shell/VelmarisDebugManager.h"
#include "tools/SceneObjectMixin.h"

#include <algorithm>

namespace {

// Empty names return null without a lookup; unknown names are looked up with data errors silenced,
// so convert passes them through unchanged.
CellClass* findCellClass(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    const ErrorSuppressionScope quiet;
    return getDataClass<CellClass>(name);
}

} // namespace

void CellClassSet::addMatchingClasses(const std::string& pattern) {
    std::vector<engine::Ref<IBaseDataItem>> items;
    DataAccess::instance()->findItems(items, classNameOf<CellClass>() + " / ", pattern);
    for (const engine::Ref<IBaseDataItem>& item : items) {
        auto* const cellClass = dynamic_cast<CellClass*>(item.get());
        // The key also holds the table's name: only the class's own name counts.
        if (cellClass && cellClass->name.find(pattern) != std::string::npos) {
            add(cellClass);
        }
    }
}

// The set is keyed by the class pointer, so a class matched by two patterns is held and counted
// once; null is ignored.
void CellClassSet::add(CellClass* cellClass) {
    if (cellClass) {
        m_classes.emplace(cellClass, engine::Ref<CellClass>(cellClass));
    }
}

// Sums the level's count of each class in the set; a null level gives 0.
int CellClassSet::count(INormalGameLevel* level) const {
    int total = 0;
    if (level) {
        for (const auto& entry : m_classes) {
            total += level->getClassCount(entry.first);
        }
    }
    return total;
}

AutoCellLimiter::AutoCellLimiter(AutoCellLimiterClass* limiterClass) : m_class(limiterClass) {
    for (const std::string& pattern : m_class->checkClasses) {
        m_check.addMatchingClasses(pattern);
    }
    for (const std::string& pattern : m_class->equalizeClasses) {
        m_equalize.addMatchingClasses(pattern);
    }
}

// Builds its own class data from max and convertTo and marks it as owned; m_check and m_equalize
// stay empty here.
AutoCellLimiter::AutoCellLimiter(int max, const std::string& convertTo)
    : m_class(new AutoCellLimiterClass()), m_ownsClass(true) {
    m_class->max = max;
    m_class->convertToClass = convertTo;
}

std::string AutoCellLimiter::convert(const std::string& name) {
    if (m_class->convertToClass.empty()) {
        return name;
    }
    CellClass* const cellClass = findCellClass(name);
    if (!cellClass || !m_check.contains(cellClass)) {
        return name;
    }
    // Converts once the checked count reaches the limit: with max 3 and an equalize count of 2 the
    // limit is 2, so once 2 checked cells exist, the next is named convertToClass.
    return checkCount() >= getLimit() ? m_class->convertToClass : name;
}

int AutoCellLimiter::checkCount() const {
    return m_check.count(m_level);
}

int AutoCellLimiter::getLimit() const {
    // With no equalize classes the limit is max alone.
    if (m_equalize.empty()) {
        return m_class->max;
    }
    return std::min(m_class->max, m_equalize.count(m_level));
}

AutoCellSpawner::AutoCellSpawner(AutoCellSpawnerClass* spawnerClass) : m_class(spawnerClass) {
    // Spawners start at different moments.
    const float r = static_cast<float>(engine::rand()) / 32767.0f;
    // The first check comes 0.1 seconds plus a random share of the rest of the interval: with
    // checkInterval 2 and r 0.5 it is 0.1 + 0.5 × 1.9 = 1.05 seconds.
    m_timer = 0.1f + r * (m_class->checkInterval - 0.1f);
    for (const std::string& pattern : m_class->checkClasses) {
        m_check.addMatchingClasses(pattern);
    }
    for (const std::string& pattern : m_class->equalizeClasses) {
        m_equalize.addMatchingClasses(pattern);
    }
}

bool AutoCellSpawner::isUseless() const {
    // Useless when it has nothing to check, or when it has no minimum and no equalize classes to
    // give it a target above zero.
    return (m_class->min == 0 && m_class->equalizeClasses.empty()) || m_class->checkClasses.empty();
}

void AutoCellSpawner::update(float dt) {
    // A timer at or below zero never counts down again, so such a spawner stays idle.
    if (m_timer <= 0.0f) {
        return;
    }
    m_timer -= dt;
    if (m_timer > 0.0f) {
        return;
    }
    // While the level has busy cells the check is put off by 0.1 seconds rather than a full
    // interval.
    if (m_level && m_level->hasBusyCells()) {
        m_timer = 0.1f;
        return;
    }
    trySpawn();
    m_timer = m_class->checkInterval;
}

void AutoCellSpawner::trySpawn() {
    const int count = m_check.count(m_level);
    // The target is the larger of min and the equalize count; each try below it spawns one cell of
    // each spawn class.
    const int target = std::max(m_class->min, m_equalize.count(m_level));
    if (count >= target || !m_level) {
        return;
    }
    for (const std::string& spawnClass : m_class->spawnClasses) {
        IGameCell* const cell = m_level->spawnNormal(spawnClass, m_class->spawnTags);
        ILayeredSceneObject* const object = cell ? cell->asSceneObject() : nullptr;
        // The fx fires at each spawned cell that has a scene object, through the app services when
        // they exist.
        if (object && !m_class->fx.empty()) {
            if (IGameAppServices* const services = IGameAppServices::getInstance()) {
                fireEventAtSceneObject(*object, *services, m_class->fx);
            }
        }
    }
    // A developer's note, not a fault of the content: it goes where the debug manager's lines go.
    if (m_class->spawnClasses.empty() || count + 1 < target) {
        if (VelmarisDebugManager* const debug = VelmarisDebugManager::getInstance()) {
            debug->logf("spawn failed\n");
        }
    }
}
