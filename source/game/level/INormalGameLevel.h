// The level services the cells, their image layers and the HUD's meters use, narrowed to those operations: the
// level's object list for running effects, its path-length meter as a point to aim at, its middle pot, stars and
// the coins that rewards pop.
#pragma once

#include "engine/Vector2.h"

#include <string>

namespace engine {
class Component;
}

class CellSpawningPool;
class Direction;
class IGameCell;
class ISceneObject;
class IUnlockProcessor;

class IGameLevel {
public:
    virtual void addLevelObject(engine::Component* object) = 0;
    virtual void removeLevelObject(engine::Component* object) = 0;
    // True while nothing holds the level busy; a pot's tooltip countdown runs only then.
    virtual bool isObjectSetEmpty() = 0;
    // False adds the object to the level's busy objects, true takes it out.
    virtual void updateObjectSet(bool release, const void* object) = 0;
    // The player is at play (in play, click frenzy or its cool-down); the commenting character dozes off only then.
    virtual bool isPlayingNormally() = 0;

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
    // The meter stands on its last tier and that tier is full.
    virtual bool isLastTierFull() = 0;

protected:
    IPathLengthMeter() = default;
    IPathLengthMeter(const IPathLengthMeter&) = default;
    IPathLengthMeter& operator=(const IPathLengthMeter&) = default;
    ~IPathLengthMeter() = default;
};

// The HUD's click-frenzy meter.
class IClickFrenzyMeter {
public:
    // Fires the meter's cell-click scoring event at the cell.
    virtual void fireCellClickEvent(IGameCell* cell) = 0;

protected:
    IClickFrenzyMeter() = default;
    IClickFrenzyMeter(const IClickFrenzyMeter&) = default;
    IClickFrenzyMeter& operator=(const IClickFrenzyMeter&) = default;
    ~IClickFrenzyMeter() = default;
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

    // The board changed (a turn ended, a cell landed): the level re-energizes and looks for completed paths.
    virtual void noteBoardChanged(const std::string& why) = 0;
    virtual void setCellBusy(IGameCell* cell, bool busy) = 0;
    virtual void registerCell(IGameCell* cell) = 0;
    virtual void removeCell(IGameCell* cell) = 0;
    // The unlock processor that holds the cell, or null.
    virtual IUnlockProcessor* getCellOwner(IGameCell* cell) = 0;
    virtual void setCellOwner(IGameCell* cell, IUnlockProcessor* owner) = 0;
    virtual void releaseCell(IGameCell* cell) = 0;
    virtual void onCellCounted(IGameCell* cell) = 0;
    virtual void onFrenzyCellClicked(IGameCell* cell) = 0;
    // Pending replacements count like cells of their class.
    virtual void incClassCount(const std::string& cellClass) = 0;
    virtual void decClassCount(const std::string& cellClass) = 0;
    virtual void setClassSubstitution(bool on) = 0;
    // The level's click counter.
    virtual void incCounter() = 0;
    // Null when the HUD has none.
    virtual IClickFrenzyMeter* getClickFrenzyMeter() = 0;
    // The scene object of the board's middle pot; null without a board or a pot there.
    virtual ISceneObject* getMidPotValue() = 0;
    // A growing star rises from the level screen's "stargrow" component.
    virtual void growStars() = 0;
    // A coin popped by a cell's reward at a scene position: the first kraken that can eat it takes it, else it flies
    // to the coin scale.
    virtual void popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) = 0;

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
