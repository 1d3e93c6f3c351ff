// A recording stand-in for the level as cells see it: its object list, a path-length meter at a set point, the
// cells it is told about (busy marks, registration, owners, class counts), and cells it makes by class name from
// a test's maker (null when the test gives none, or for a name the maker does not know).
#pragma once

#include "data/Direction.h"
#include "engine/Vector2.h"
#include "game/IGameCell.h"
#include "game/INormalGameLevel.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class FakePathLengthMeter : public IPathLengthMeter {
public:
    engine::Vector2<float> centre{0.0f, 0.0f};
    bool lastTierFull = false;
    engine::Vector2<float> getSceneCenter() override { return centre; }
    bool isLastTierFull() override { return lastTierFull; }
};

class FakeClickFrenzyMeter : public IClickFrenzyMeter {
public:
    std::vector<IGameCell*> clicked;
    void fireCellClickEvent(IGameCell* cell) override { clicked.push_back(cell); }
};

class FakeGameLevel : public INormalGameLevel, public IGameLevel {
public:
    struct Made {
        std::string cellClass, pathClass, pathId;
        bool flag;
    };

    FakePathLengthMeter meter;
    FakeClickFrenzyMeter frenzyMeter;
    bool hasMeter = true;
    std::vector<engine::Component*> levelObjects;
    int removedObjects = 0;
    bool clickFrenzy = false;
    Direction spawnDirection = Direction::fromIndex(3);
    std::vector<std::string> boardChanges;
    std::map<IGameCell*, bool> busy;
    std::vector<std::pair<IGameCell*, bool>> busyCalls;
    std::vector<IGameCell*> registered, removed, released, counted, frenzyClicks;
    std::map<IGameCell*, IUnlockProcessor*> owners;
    std::map<std::string, int> classCounts;
    std::vector<bool> substitution;
    int counter = 0;
    std::vector<Made> made;
    // Makes a cell of the class (count 0), or null.
    std::function<IGameCell*(const std::string&)> maker;

    IGameLevel* asGameLevel() override { return this; }
    IPathLengthMeter* getPathLengthMeter() override { return hasMeter ? &meter : nullptr; }
    void addLevelObject(engine::Component* object) override { levelObjects.push_back(object); }
    void removeLevelObject(engine::Component* object) override {
        levelObjects.erase(std::remove(levelObjects.begin(), levelObjects.end(), object), levelObjects.end());
        ++removedObjects;
    }
    IGameCell* createCell(const std::string& c, const std::string& pc, const std::string& id, bool flag) override {
        made.push_back({c, pc, id, flag});
        return maker ? maker(c) : nullptr;
    }
    IGameCell* makeCell(const std::string& c, const std::string& pc, const std::string& id) override {
        made.push_back({c, pc, id, false});
        return maker ? maker(c) : nullptr;
    }
    void getSpawnDirection(Direction& direction) override { direction = spawnDirection; }
    bool isClickFrenzy() override { return clickFrenzy; }
    void noteBoardChanged(const std::string& why) override { boardChanges.push_back(why); }
    void setCellBusy(IGameCell* cell, bool on) override {
        busy[cell] = on;
        busyCalls.emplace_back(cell, on);
    }
    void registerCell(IGameCell* cell) override { registered.push_back(cell); }
    void removeCell(IGameCell* cell) override { removed.push_back(cell); }
    IUnlockProcessor* getCellOwner(IGameCell* cell) override {
        const auto found = owners.find(cell);
        return found == owners.end() ? nullptr : found->second;
    }
    void setCellOwner(IGameCell* cell, IUnlockProcessor* owner) override { owners[cell] = owner; }
    void releaseCell(IGameCell* cell) override {
        released.push_back(cell);
        owners.erase(cell);
    }
    void onCellCounted(IGameCell* cell) override { counted.push_back(cell); }
    void onFrenzyCellClicked(IGameCell* cell) override { frenzyClicks.push_back(cell); }
    void incClassCount(const std::string& c) override { ++classCounts[c]; }
    void decClassCount(const std::string& c) override { --classCounts[c]; }
    void setClassSubstitution(bool on) override { substitution.push_back(on); }
    void incCounter() override { ++counter; }
    IClickFrenzyMeter* getClickFrenzyMeter() override { return &frenzyMeter; }
};

} // namespace testsupport
