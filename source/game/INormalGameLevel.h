// The level services the cells and their image layers use, narrowed to those operations: the level's object list
// for running effects, and its path-length meter as a point to aim at.
#pragma once

#include "engine/Vector2.h"

#include <string>

namespace engine {
class Component;
}

class CellSpawningPool;
class Direction;
class IGameCell;

class IGameLevel {
public:
    virtual void addLevelObject(engine::Component* object) = 0;
    virtual void removeLevelObject(engine::Component* object) = 0;
    // True while nothing holds the level busy; a pot's tooltip countdown runs only then.
    virtual bool isObjectSetEmpty() = 0;
    // False adds the object to the level's busy objects, true takes it out.
    virtual void updateObjectSet(bool release, const void* object) = 0;

protected:
    IGameLevel() = default;
    IGameLevel(const IGameLevel&) = default;
    IGameLevel& operator=(const IGameLevel&) = default;
    ~IGameLevel() = default;
};

class IPathLengthMeter {
public:
    // The meter's centre in scene coordinates.
    virtual engine::Vector2<float> getSceneCenter() = 0;

protected:
    IPathLengthMeter() = default;
    IPathLengthMeter(const IPathLengthMeter&) = default;
    IPathLengthMeter& operator=(const IPathLengthMeter&) = default;
    ~IPathLengthMeter() = default;
};

class INormalGameLevel {
public:
    virtual IGameLevel* asGameLevel() = 0;
    // Null when the level has no meter.
    virtual IPathLengthMeter* getPathLengthMeter() = 0;
    // A cell of the class, or of the class the level's limits put in its place; null when none is made.
    virtual IGameCell* createCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId,
                                  bool flag) = 0;
    // A cell of exactly that class; null when none is made.
    virtual IGameCell* makeCell(const std::string& cellClass, const std::string& pathClass,
                                const std::string& pathId) = 0;
    // An id the board does not define is the level's fatal error.
    virtual CellSpawningPool* findSpawningPool(const std::string& id) = 0;
    // The direction in which cells fall.
    virtual void getSpawnDirection(Direction& direction) = 0;
    // Until the post-level counting starts; source pots feed only then.
    virtual bool isBeforeTally() = 0;
    virtual bool hasActiveProcessor() = 0;
    virtual bool isClickFrenzy() = 0;
    virtual void refreshEnergy() = 0;
    // Refreshes every pot's contents view.
    virtual void forEachPot() = 0;

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
