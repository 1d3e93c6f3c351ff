// IUnlockProcessor: the unlock processor that owns a completed path, as its cells and their rewards see it: the
// looks of the preview it shows on them, the report that a cell's reward is done, the points its rewards add and
// the links its lightning makes.
#pragma once

#include "engine/Interface.h"
#include "engine/sigslot.h"
#include "game/board/ICellPathSegment.h"

#include <string>

class IGameCell;
class INormalGameLevel;

class IUnlockProcessor : public virtual engine::Interface {
public:
    // Path-image class of the preview shown on the path's cells.
    virtual std::string getPreviewPathImageClass() = 0;
    // Energize colour of the preview path-image class.
    virtual std::string getEnergizeColour() = 0;
    virtual std::string getSparklePathImageClass() = 0;
    virtual void onCellRewardDone(IGameCell* cell) = 0;
    // Whether the network accepts a link from source (a cell of it) to target, so that target pays with it.
    virtual bool query(IGameCell* source, IGameCell* target) = 0;
    // Adds to the network's points total; returns the points added.
    virtual int addPoints(int points) = 0;
    // The level that made the processor; it pays the processor's paths out through it.
    virtual void setLevel(INormalGameLevel* level) = 0;
    // Emitted once the processor has paid out; the level counts a turn for it.
    virtual sigslot::signal0& getFinishedSignal() = 0;
    // A completed path the processor takes over; a path it already holds is ignored.
    virtual void addCompletedPath(ICellPathSegment::SegmentList& path) = 0;
    // One frame; true once the processor has finished and may go.
    virtual bool update(float dt) = 0;
    // The cell left the board while the processor held it with that segment.
    virtual void abort(IGameCell* cell, ICellPathSegment* segment) = 0;
    // Nothing of the processor's payout is running.
    virtual bool isIdle() = 0;
    // Still taking new paths into its network.
    virtual bool isCollecting() = 0;
    // The pop sound for the length of the network's path.
    virtual std::string getLengthPopSound() = 0;

protected:
    IUnlockProcessor() = default;
    IUnlockProcessor(const IUnlockProcessor&) = default;
    IUnlockProcessor& operator=(const IUnlockProcessor&) = default;
    ~IUnlockProcessor() = default;
};
