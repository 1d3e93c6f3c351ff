// IGameCell and IPotContents: how the level, processors, rewards, paths and image layers talk to a cell, and how
// its pot hosts it, updates it and passes it mouse input.
#pragma once

#include "engine/Interface.h"
#include "engine/RandomRange.h"
#include "engine/Vector2.h"

#include <set>
#include <string>

class CellClass;
class Direction;
class IEnergyCell;
class IKrakenCell;
class ILayeredSceneObject;
class INormalGameLevel;
class IPathHost;
class IPot;
class IPotContents;
class ITooltipFocus;
class IUnlockProcessor;

class IGameCell {
public:
    virtual CellClass* getCellClass() = 0;
    virtual void onAttached() = 0;
    virtual void condemn() = 0;
    virtual void crush() = 0;
    virtual Direction* getDirection() = 0;
    // Switches a view group of the cell's image layers; true when any layer took it.
    virtual bool setViewMode(const std::string& name, bool on) = 0;
    virtual IPathHost* asPathHost() = 0;
    virtual IEnergyCell* asEnergyCell() = 0;
    virtual IKrakenCell* asKrakenCell() = 0;
    virtual IPotContents* asPotContents() = 0;
    virtual ILayeredSceneObject* asSceneObject() = 0;
    virtual bool matchesColour(const std::string& colour) = 0;
    virtual void startPreview(IUnlockProcessor* owner) = 0;
    virtual void endPreview() = 0;
    virtual void reserveForSparkle() = 0;
    virtual bool isUnlocking() = 0;
    virtual bool* getSettledFlag() = 0;
    virtual bool isSwitchable() = 0;
    virtual bool isIdle() = 0;
    virtual void onClick(int button) = 0;
    virtual void setIdle() = 0;
    virtual void setInactive() = 0;
    virtual bool isPreviewing() = 0;
    virtual bool canPreview() = 0;
    virtual void setClashState(bool clash, bool low) = 0;
    virtual bool isCrushable() = 0;
    virtual IUnlockProcessor* getOwner() = 0;
    virtual void reward(const std::string& colour) = 0;
    virtual void clearReward() = 0;
    virtual void setRewardDelay(float seconds) = 0;
    virtual void hurryReward() = 0;
    virtual void notifyCounted() = 0;
    virtual bool countsForGoal() = 0;
    virtual bool isMoving() = 0;
    virtual bool canBeReplaced() = 0;
    // A value for the current state; image layers hand their scene position (an engine::Vector2<float>).
    virtual void notifyState(const void* value) = 0;
    virtual void onTurnEnded() = 0;
    virtual void onRemoved() = 0;
    virtual void playSoundEvent(const std::string& event) = 0;
    virtual void lightningZapped(const std::string& name) = 0;
    virtual void detachFromLevel() = 0;
    virtual INormalGameLevel* getLevel() = 0;
    virtual const std::string& getCloneSpawnClass() = 0;
    virtual bool isIndestructible() = 0;
    virtual ITooltipFocus* asTooltipFocus() = 0;
    virtual bool isZapped() = 0;
    virtual bool isMinotaurCrushable() = 0;
    virtual bool canFall() = 0;
    virtual void startTimeBomb(const engine::RandomRange& range) = 0;
    virtual void onLevelDone(float delay, float speed) = 0;
    virtual void setLevelDoneDelay(float delay) = 0;
    virtual engine::Vector2<float> getSpawnPoint() = 0;
    virtual void setSpawnPoint(const engine::Vector2<float>& point) = 0;
    virtual bool isSpawnPointUnset() = 0;
    virtual void markRemovedFromLevel() = 0;
    virtual void notifyStateFloat(float value) = 0;
    virtual void onPlacedAtStart() = 0;
    virtual void markCrushedByMinotaur() = 0;
    virtual void setHighlighted(bool on) = 0;
    virtual bool isMedusaZappable() = 0;
    virtual std::string getDebugName() = 0;
    virtual bool countsInPathLength() = 0;
    virtual void buildStatKey(std::string& key) = 0;
    // Registers or unregisters an object that keeps the cell busy.
    virtual void trackObject(const void* object, bool add) = 0;
    // For a pathed cell whose state allows it: the level records the processor as the cell's owner and the cell
    // pops its endpoint images; false for other cells and states.
    virtual bool claimForProcessor(IUnlockProcessor* processor) = 0;
    // The name of the cell's class.
    virtual const std::string& getClassName() = 0;
    // Once per level turn (a payout); special cells count their turn counters down. Empty in the base cell.
    virtual void onTurn() = 0;

protected:
    IGameCell() = default;
    IGameCell(const IGameCell&) = default;
    IGameCell& operator=(const IGameCell&) = default;
    ~IGameCell() = default;
};

class IPotContents : public virtual engine::Interface {
public:
    virtual bool isSettled() = 0;
    virtual void fall(const Direction& direction) = 0;
    virtual bool isFalling() = 0;
    virtual void attachToPot() = 0;
    virtual void detachFromPot() = 0;
    virtual void update(float dt) = 0;
    virtual void refreshView() = 0;
    virtual ILayeredSceneObject* asSceneObject() = 0;
    virtual void onClick(int button) = 0;
    virtual void onMouseEnter() = 0;
    virtual void onMouseLeave() = 0;
    virtual void onWheel(int steps) = 0;
    virtual IPot* getHost() = 0;
    virtual void setHost(IPot* pot) = 0;
    virtual IGameCell* asGameCell() = 0;
    virtual void crush() = 0;
    virtual void condemn() = 0;
    virtual void fadeSwitchFrom(IPotContents* old, float speed) = 0;
    virtual bool isFadeSwitching() = 0;
    virtual bool refusesSwitch() = 0;
    virtual bool isQuiet(int kind) = 0;
    // Adds the cell and every cell of its linked network to cells.
    virtual void onPotCleared(std::set<IGameCell*>& cells) = 0;
    virtual bool isInIdleState() = 0;
    virtual bool isHovered() = 0;

protected:
    IPotContents() = default;
    ~IPotContents() = default;
};
