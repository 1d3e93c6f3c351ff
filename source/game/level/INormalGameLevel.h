// The level services the board, its pots, cells, path segments, image layers and the HUD's meters use, narrowed to
// those operations: the level's object list for running effects, its screen and fade, its books on cells, pots and
// owners, its class choice, its path-length meter as a point to aim at, its middle pot, stars and the coins that
// rewards pop.
#pragma once

#include "engine/Vector2.h"
#include "game/level/IGameLevel.h"

#include <string>

namespace engine {
class Component;
}

class CellSpawningPool;
class Direction;
class IBaseDataItem;
class IGameCell;
class ISceneObject;
class INormalGameLevel;
class GenericScreen;
class IPot;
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
    // The scene object of the board's middle pot; null without a board or a pot there.
    virtual ISceneObject* getMidPotValue() = 0;
    // A growing star rises from the level screen's "stargrow" component.
    virtual void growStars() = 0;
    // Sets the end-requested flag: the level turns its left-over time cells into bonus cells.
    virtual void requestEnd() = 0;
    // Stores the item in the level's own data set under name (DataSet::addItem), in front of the game's sets.
    virtual void addPrivateItem(const std::string& name, IBaseDataItem* item) = 0;
    // setHighlighted(false) on every cell of the level.
    virtual void clearCellHighlights() = 0;
    // When the cell has an owner, the owner aborts the cell's part of its paths.
    virtual void forwardToOwner(IGameCell* cell) = 0;
    // Every pot the board places is registered by its spawn tags; a pot the board replaces is forgotten.
    virtual void registerPot(IPot* pot) = 0;
    virtual void unregisterPot(IPot* pot) = 0;
    // The class the level would really make for the requested one (limits, and cooldowns unless ignored); lower
    // case, possibly empty.
    virtual std::string chooseCellClass(const std::string& requested, bool ignoreCooldowns) = 0;
    // A coin popped by a cell's reward at a scene position: the first kraken that can eat it takes it, else it flies
    // to the coin scale.
    virtual void popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) = 0;

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
