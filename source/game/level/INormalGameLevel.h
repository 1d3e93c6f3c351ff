// The level services the cells and their image layers use, narrowed to those operations: the level's object list
// for running effects, and its path-length meter as a point to aim at.
#pragma once

#include "engine/Vector2.h"
#include "game/level/IGameLevel.h"

#include <string>

namespace engine {
class Component;
}

class CellSpawningPool;
class Direction;
class IGameCell;
class IUnlockProcessor;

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

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
