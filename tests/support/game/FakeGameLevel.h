// A recording stand-in for the level as cells and pots see it: its object list and busy objects, a path-length
// meter at a set point, the cells it is told about (busy marks, registration, owners, class counts), the cells it
// is asked to make (made by a test's maker; null when the test gives none), its spawning pools, a middle pot, the
// stars it is asked to grow and the coins popped into it.
#pragma once

#include "data/Direction.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/IGameCell.h"
#include "game/level/INormalGameLevel.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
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

// A pool whose cells come from a test's maker; it records the tags of every draw.
class FakeSpawningPool : public CellSpawningPool {
public:
    std::function<IGameCell*()> maker;
    std::vector<std::set<std::string>> draws;

    IGameCell* spawnCell(const std::set<std::string>& tags) override {
        draws.push_back(tags);
        return maker ? maker() : nullptr;
    }
};

class FakeGameLevel : public INormalGameLevel, public IGameLevel {
public:
    struct CellRequest {
        std::string cellClass;
        std::string pathClass;
        std::string pathId;
        bool flag;
        // makeCell (the exact class) rather than createCell.
        bool exact;
    };

    FakePathLengthMeter meter;
    FakeClickFrenzyMeter frenzyMeter;
    bool hasMeter = true;
    std::vector<engine::Component*> levelObjects;
    int removedObjects = 0;
    // isObjectSetEmpty: this, and no busy objects.
    bool objectSetOpen = true;
    std::set<const void*> busyObjects;
    std::vector<std::pair<bool, const void*>> objectSetCalls;
    bool playingNormally = true;
    bool activeProcessor = false;
    bool clickFrenzy = false;
    bool beforeTally = true;
    int refreshEnergyCalls = 0;
    int forEachPotCalls = 0;
    Direction spawnDirection = Direction::fromIndex(3);
    std::vector<CellRequest> cellRequests;
    // Null (the default) makes no cell.
    std::function<IGameCell*(const CellRequest&)> cellMaker;
    std::map<std::string, engine::Ref<CellSpawningPool>> pools;
    std::vector<std::string> poolLookups;
    std::vector<std::string> boardChanges;
    std::map<IGameCell*, bool> busy;
    std::vector<std::pair<IGameCell*, bool>> busyCalls;
    std::vector<IGameCell*> registered, removed, released, counted, frenzyClicks;
    std::map<IGameCell*, IUnlockProcessor*> owners;
    std::map<std::string, int> classCounts;
    std::vector<bool> substitution;
    int counter = 0;
    ISceneObject* midPot = nullptr;
    int starGrowths = 0;
    struct CoinPop {
        std::string animation;
        int value;
        engine::Vector2<float> position;
    };
    std::vector<CoinPop> poppedCoins;

    IGameLevel* asGameLevel() override { return this; }
    IPathLengthMeter* getPathLengthMeter() override { return hasMeter ? &meter : nullptr; }
    void addLevelObject(engine::Component* object) override { levelObjects.push_back(object); }
    void removeLevelObject(engine::Component* object) override {
        levelObjects.erase(std::remove(levelObjects.begin(), levelObjects.end(), object), levelObjects.end());
        ++removedObjects;
    }
    bool isObjectSetEmpty() override { return objectSetOpen && busyObjects.empty(); }
    void updateObjectSet(bool release, const void* object) override {
        objectSetCalls.emplace_back(release, object);
        if (release) {
            busyObjects.erase(object);
        } else {
            busyObjects.insert(object);
        }
    }
    bool isPlayingNormally() override { return playingNormally; }
    IGameCell* createCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId,
                          bool flag) override {
        return request({cellClass, pathClass, pathId, flag, false});
    }
    IGameCell* makeCell(const std::string& cellClass, const std::string& pathClass,
                        const std::string& pathId) override {
        return request({cellClass, pathClass, pathId, false, true});
    }
    CellSpawningPool* findSpawningPool(const std::string& id) override {
        poolLookups.push_back(id);
        const auto found = pools.find(id);
        return found == pools.end() ? nullptr : found->second.get();
    }
    void getSpawnDirection(Direction& direction) override { direction = spawnDirection; }
    bool isBeforeTally() override { return beforeTally; }
    bool hasActiveProcessor() override { return activeProcessor; }
    bool isClickFrenzy() override { return clickFrenzy; }
    void refreshEnergy() override { ++refreshEnergyCalls; }
    void forEachPot() override { ++forEachPotCalls; }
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
    ISceneObject* getMidPotValue() override { return midPot; }
    void growStars() override { ++starGrowths; }
    void popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) override {
        poppedCoins.push_back({animation, value, position});
    }

private:
    IGameCell* request(const CellRequest& cell) {
        cellRequests.push_back(cell);
        return cellMaker ? cellMaker(cell) : nullptr;
    }
};

} // namespace testsupport
