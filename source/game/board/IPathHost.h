// IPathHost: what a path segment asks of the object that carries it (a cell): its neighbours' segments, the frame
// its side digits are measured from, the layer its pictures hang in, and the news of energy and sparkles.
// IDynamicPathHost: how spawning gives a cell its path after the cell was made.
#pragma once

#include "data/Direction.h"
#include "game/board/ICellPathSegment.h"

#include <string>

class IDynamicPathHost;
class IGameCell;
class IUnlockProcessor;
class PathId;

namespace engine {
class Container;
}

class IPathHost {
public:
    // The segment when it is active, else null.
    virtual ICellPathSegment* getActiveSegment() = 0;
    virtual ICellPathSegment* getSegment() = 0;
    // The energize colour the segment reports ("" for none).
    virtual void setPathTag(const std::string& tag) = 0;
    // The host of the neighbour on that board side, or null.
    virtual IPathHost* getNeighbourSegment(const Direction& side) = 0;
    virtual Direction getFrameDirection() = 0;
    // An activation walk that started at a segment of host reached this host along path.
    virtual void onSegmentEnergized(IPathHost* host, const ICellPathSegment::SegmentList& path) = 0;
    virtual void onSparkleEntered(IUnlockProcessor* processor) = 0;
    virtual void onSparkleCrossed(IUnlockProcessor* processor) = 0;
    virtual void onSparkleExited(IUnlockProcessor* processor) = 0;
    virtual void onSparkleNotice(IUnlockProcessor* processor) = 0;
    virtual void reserveForSparkle(IUnlockProcessor* processor) = 0;
    virtual void refreshEndpoints(IUnlockProcessor* processor) = 0;
    // The image layer that holds the segment's scene object.
    virtual engine::Container* getPathLayer() = 0;
    // The layer sparkles are drawn in.
    virtual engine::Container* getSceneParent() = 0;
    virtual IGameCell* asGameCell() = 0;
    virtual IDynamicPathHost* asDynamicPathHost() = 0;
    virtual void setPathDirty() = 0;

protected:
    IPathHost() = default;
    IPathHost(const IPathHost&) = default;
    IPathHost& operator=(const IPathHost&) = default;
    ~IPathHost() = default;
};

class IDynamicPathHost {
public:
    virtual void setPath(const PathId& id, const std::string& pathClass) = 0;
    // setPath with the path class "normal".
    virtual void setPathId(const PathId& id) = 0;
    virtual void reservedPathOperation() = 0;

protected:
    IDynamicPathHost() = default;
    IDynamicPathHost(const IDynamicPathHost&) = default;
    IDynamicPathHost& operator=(const IDynamicPathHost&) = default;
    ~IDynamicPathHost() = default;
};
