// The level services the board, its pots, cells, path segments, image layers and the HUD's meters use, narrowed to
// those operations: the level's object list for running effects, its screen and fade, its books on cells, pots and
// owners, its class choice, its path-length meter as a point to aim at, its middle pot, stars and the coins that
// rewards pop.
#pragma once

#include "data/Direction.h"
#include "engine/Vector2.h"
#include "game/level/IGameLevel.h"

#include <set>
#include <string>

namespace engine {
class Component;
}

class AutoCellLimiterClass;
class CellClass;
class CellSpawningPool;
class Gameboard;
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
    virtual IGameCell* buildCell(const std::string& cellClass, const std::string& pathClass,
                                 const std::string& pathId) = 0;
    // An id the board does not define is the level's fatal error.
    virtual CellSpawningPool* findSpawningPool(const std::string& id) = 0;
    // The direction in which cells fall.
    virtual Direction getSpawnDirection() = 0;
    // Until the post-level counting starts; source pots feed only then.
    virtual bool isBeforeTally() = 0;
    // Processors exist: unlock processors are paying out.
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
    // False passes requested classes by unchanged (no limits, no cooldowns) until true again.
    virtual void setLimitsEnabled(bool enabled) = 0;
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

    // A pot test for chooseRandomPots: true keeps the pot.
    using PotPredicate = bool (*)(IPot* pot, void* context);

    // The board's middle-pot position; (0, 0) without a board.
    virtual engine::Vector2<float> getMidPotPosition() = 0;
    // An unlock processor has finished: a turn passes at the next settled frame.
    virtual void onProcessorFinished() = 0;
    // The level's limiter class of that name (made on first use, converting to convertTo); its maximum becomes the
    // smaller of max and its maximum so far.
    virtual AutoCellLimiterClass* getLimiter(const std::string& name, int max, const std::string& convertTo) = 0;
    // The board's pool of that name, made from the pool class when it has none; a failure is fatal.
    virtual CellSpawningPool* createSpawningPool(const std::string& name, const std::string& poolClass) = 0;
    // Some cell is marked busy.
    virtual bool hasBusyCells() = 0;
    // The path-length meter's current sound at its current pitch.
    virtual void playBoardSound() = 0;
    // Adds up to count random pots that pass the predicate (every pot without one) to pots; the number added.
    virtual int chooseRandomPots(int count, std::set<IPot*>& pots, PotPredicate predicate, void* context) = 0;
    // chooseCellClass with cooldowns ignored.
    virtual std::string chooseCellClassNoCooldown(const std::string& requested) = 0;
    // Live cells of the class plus the cells pending a switch into it.
    virtual int getClassCount(CellClass* cellClass) = 0;
    // A cell of the class (after the limits) swapped into a tagged pot's cell; null when none is made.
    virtual IGameCell* spawnNormal(const std::string& cellClass, const std::set<std::string>& spawnTags) = 0;
    // The path-length meter's set of singing cells.
    virtual void removeMeterCell(IGameCell* cell) = 0;
    virtual void addMeterCell(IGameCell* cell) = 0;
    // onRemoved on every cell of the level.
    virtual void forEachCellRefresh() = 0;
    // The cell leaves the level's krakens.
    virtual void removeKraken(IGameCell* cell) = 0;
    // Every unlock processor is idle (true with none).
    virtual bool allProcessorsIdle() = 0;
    virtual Gameboard* getBoard() = 0;
    virtual int getCounter() = 0;
    // The level screen's "frenzybacking" and "normalbacking" components, or null.
    virtual engine::Component* getFrenzyBacking() = 0;
    virtual engine::Component* getNormalBacking() = 0;
    // The completed-path search of every energy cell.
    virtual void findCompletedPaths() = 0;
    // Seconds of play since the last call (or since play began).
    virtual float takeTimeSinceMark() = 0;
    // Forgets the area hidden behind the board, showing the whole background again.
    virtual void resetBackground() = 0;
    // The player spent coins; a normal level has nothing to do.
    virtual void onCoinSpent() = 0;

protected:
    INormalGameLevel() = default;
    INormalGameLevel(const INormalGameLevel&) = default;
    INormalGameLevel& operator=(const INormalGameLevel&) = default;
    ~INormalGameLevel() = default;
};
