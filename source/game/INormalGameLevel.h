// The level services the cells and their image layers use, narrowed to those operations: the level's object list
// for running effects, and its path-length meter as a point to aim at.
#pragma once

#include "engine/Vector2.h"

namespace engine {
class Component;
}

class IGameLevel {
public:
    virtual void addLevelObject(engine::Component* object) = 0;
    virtual void removeLevelObject(engine::Component* object) = 0;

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

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
