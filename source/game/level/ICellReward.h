// ICellReward: a running cell reward (coins, stars, time, lightning) as the cell that gives it and the unlock that
// waits for it drive it: built, prepared, given when its delay runs out, and updated until it has finished.
#pragma once

#include "engine/Interface.h"

class IGameCell;
class ISceneObject;

class ICellReward : public virtual engine::Interface {
public:
    // Shows the view group "extra" (true) or "primary" (false).
    virtual void setExtra(bool extra) = 0;
    // The giving phase has ended.
    virtual bool isFinished() = 0;
    // Takes the reward's scene container out of its parent.
    virtual void detach() = 0;
    // Advances the reward; answers isFinished.
    virtual bool update(float dt) = 0;
    virtual void setCell(IGameCell* cell) = 0;
    virtual IGameCell* getCell() = 0;
    // Makes the reward's visuals.
    virtual void build() = 0;
    // Enters the preparing phase.
    virtual void prepare() = 0;
    // Enters the giving phase, in which the reward pays.
    virtual void give() = 0;
    // The reward's scene object, whose container the cell hangs into its "reward" layer.
    virtual ISceneObject* asObject() = 0;
    // The current phase lets the unlock go on; false before the reward is prepared.
    virtual bool isReady() = 0;

protected:
    ~ICellReward() = default;
};
