// IEnergyCell: what the level asks of an energy cell, the end point of every path: its looks and processor, its
// colour, the announcement of completed paths, and the four passes of the level's energy refresh.
#pragma once

#include "engine/sigslot.h"
#include "game/board/ICellPathSegment.h"

#include <set>
#include <string>

class IEnergyCell {
public:
    // The class's "previewpathimageclass".
    virtual std::string getClassStringA() = 0;
    // The class's "sparklepathimageclass".
    virtual std::string getClassStringB() = 0;
    virtual std::string getUnlockProcessorName() = 0;
    virtual const std::string& getColourName() = 0;
    // Emitted once per completed route with the route from this cell's segment (first) to the other end (last).
    virtual sigslot::signal1<ICellPathSegment::SegmentList&>& getPathsCompletedSignal() = 0;
    virtual void setEnergizedFlag() = 0;
    virtual void findCompletedPaths() = 0;
    // The energy refresh, over every energy cell in turn: release, re-energize, collect into one set, resolve.
    virtual void collectEnergized(std::set<ICellPathSegment*>& segments) = 0;
    virtual void reenergize() = 0;
    virtual void resolveShared(const std::set<ICellPathSegment*>& segments) = 0;
    virtual void releaseEnergized(const std::set<ICellPathSegment*>& segments) = 0;

protected:
    IEnergyCell() = default;
    IEnergyCell(const IEnergyCell&) = default;
    IEnergyCell& operator=(const IEnergyCell&) = default;
    ~IEnergyCell() = default;
};
