// ICellReward: a running cell reward (coins, stars, time) as the cell that gives it drives it.
#pragma once

#include "engine/Interface.h"

class IGameCell;
class ISceneObject;

class ICellReward : public virtual engine::Interface {
public:
    virtual void setAutoFinish(bool autoFinish) = 0;
    virtual bool isFinished() = 0;
    virtual void update(float dt) = 0;
    virtual void setCell(IGameCell* cell) = 0;
    virtual void beginGiving() = 0;
    virtual void onGiven() = 0;
    virtual void finishNow() = 0;
    // The reward's scene object, which the cell hangs into its picture.
    virtual ISceneObject* asObject() = 0;
    virtual bool canInterrupt() = 0;

protected:
    ~ICellReward() = default;
};
