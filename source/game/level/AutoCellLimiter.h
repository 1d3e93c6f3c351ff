// AutoCellLimiter: caps how many cells of a group of classes a level may hold; once the cap is reached every further
// request for one of them becomes the conversion class. AutoCellSpawner: keeps a group of classes from running
// short, spawning cells into tagged pots every few seconds while they are below a minimum. Both count cells through
// the level, so cells about to switch into a class already count.
#pragma once

#include "data/classes/LevelClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <map>
#include <string>
#include <vector>

class CellClass;
class INormalGameLevel;

// The classes a limiter or spawner counts, resolved once from name patterns, each held while the set lives.
class CellClassSet {
public:
    // Every cell class whose lower-cased name contains the pattern; a pattern matching nothing adds nothing.
    void addMatchingClasses(const std::string& pattern);
    void add(CellClass* cellClass);
    bool contains(CellClass* cellClass) const { return m_classes.count(cellClass) != 0; }
    bool empty() const { return m_classes.empty(); }
    // The sum of the level's class counts over the set.
    int count(INormalGameLevel* level) const;

private:
    std::map<CellClass*, engine::Ref<CellClass>> m_classes;
};

class AutoCellLimiter : public engine::Object {
public:
    explicit AutoCellLimiter(AutoCellLimiterClass* limiterClass);
    // A limiter with its own class: that maximum and conversion class and no patterns.
    AutoCellLimiter(int max, const std::string& convertTo);

    void setLevel(INormalGameLevel* level) { m_level = level; }
    AutoCellLimiterClass* getLimiterClass() const { return m_class.get(); }
    bool ownsClass() const { return m_ownsClass; }
    void addClass(CellClass* cellClass) { m_check.add(cellClass); }
    bool checks(CellClass* cellClass) const { return m_check.contains(cellClass); }
    // The conversion class when the name's class is capped; otherwise the name.
    std::string convert(const std::string& name);
    int checkCount() const;
    int getLimit() const;

private:
    engine::Ref<AutoCellLimiterClass> m_class;
    INormalGameLevel* m_level = nullptr;
    CellClassSet m_check;
    CellClassSet m_equalize;
    bool m_ownsClass = false;
};

class AutoCellSpawner : public engine::Object {
public:
    explicit AutoCellSpawner(AutoCellSpawnerClass* spawnerClass);

    void setLevel(INormalGameLevel* level) { m_level = level; }
    AutoCellSpawnerClass* getSpawnerClass() const { return m_class.get(); }
    // A spawner that could never act: no minimum and nothing to equalize with, or nothing to count.
    bool isUseless() const;
    float getTimer() const { return m_timer; }
    void update(float dt);
    void trySpawn();

private:
    engine::Ref<AutoCellSpawnerClass> m_class;
    INormalGameLevel* m_level = nullptr;
    float m_timer = 0.0f;
    CellClassSet m_check;
    CellClassSet m_equalize;
};
