// A recording stand-in for the level as cells and pots see it: its object list, its busy objects, a path-length
// meter at a set point, the cells it is asked to make (made by a test's maker) and its spawning pools.
#pragma once

#include "data/Direction.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/CellSpawningPool.h"
#include "game/INormalGameLevel.h"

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
    engine::Vector2<float> getSceneCenter() override { return centre; }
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
    bool hasMeter = true;
    std::vector<engine::Component*> levelObjects;
    int removedObjects = 0;
    // isObjectSetEmpty: this, and no busy objects.
    bool objectSetOpen = true;
    std::set<const void*> busyObjects;
    std::vector<std::pair<bool, const void*>> objectSetCalls;
    bool activeProcessor = false;
    bool clickFrenzy = false;
    bool beforeTally = true;
    int refreshEnergyCalls = 0;
    int forEachPotCalls = 0;
    std::vector<CellRequest> cellRequests;
    // Null (the default) makes no cell.
    std::function<IGameCell*(const CellRequest&)> cellMaker;
    std::map<std::string, engine::Ref<CellSpawningPool>> pools;
    std::vector<std::string> poolLookups;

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
    void getSpawnDirection(Direction& direction) override { direction = Direction::fromIndex(3); }
    bool isBeforeTally() override { return beforeTally; }
    bool hasActiveProcessor() override { return activeProcessor; }
    bool isClickFrenzy() override { return clickFrenzy; }
    void refreshEnergy() override { ++refreshEnergyCalls; }
    void forEachPot() override { ++forEachPotCalls; }

private:
    IGameCell* request(const CellRequest& cell) {
        cellRequests.push_back(cell);
        return cellMaker ? cellMaker(cell) : nullptr;
    }
};

} // namespace testsupport
