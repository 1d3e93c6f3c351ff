// A recording stand-in for the level as cells see it: its object list and a path-length meter at a set point.
#pragma once

#include "engine/Vector2.h"
#include "game/INormalGameLevel.h"

#include <algorithm>
#include <vector>

namespace testsupport {

class FakePathLengthMeter : public IPathLengthMeter {
public:
    engine::Vector2<float> centre{0.0f, 0.0f};
    engine::Vector2<float> getSceneCenter() override { return centre; }
};

class FakeGameLevel : public INormalGameLevel, public IGameLevel {
public:
    FakePathLengthMeter meter;
    bool hasMeter = true;
    std::vector<engine::Component*> levelObjects;
    int removedObjects = 0;

    IGameLevel* asGameLevel() override { return this; }
    IPathLengthMeter* getPathLengthMeter() override { return hasMeter ? &meter : nullptr; }
    void addLevelObject(engine::Component* object) override { levelObjects.push_back(object); }
    void removeLevelObject(engine::Component* object) override {
        levelObjects.erase(std::remove(levelObjects.begin(), levelObjects.end(), object), levelObjects.end());
        ++removedObjects;
    }
};

} // namespace testsupport
