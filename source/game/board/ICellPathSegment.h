// ICellPathSegment: the piece of track a cell carries, as the cell, its neighbours' segments, energizing, the
// completed-path search and the unlock processor reach it: its shape, its links to the neighbouring segments, its
// endpoint images, its energize rank and the walks over everything linked to it.
#pragma once

#include "data/Direction.h"
#include "engine/Interface.h"
#include "engine/sigslot.h"

#include <string>
#include <vector>

class ICellPathSegment;
class IPathHost;
class ISceneObject;
class IUnlockProcessor;
class PathClass;
class PathEndpointImage;
class PathId;
struct PathWalk;

class ICellPathSegment : public virtual engine::Interface {
public:
    // The sides through which a segment has a mutually linked neighbour, in ascending direction order.
    class SideIterator {
    public:
        SideIterator(ICellPathSegment* segment, const Direction& side) : m_segment(segment), m_side(side) {}
        const Direction& operator*() const { return m_side; }
        SideIterator& operator++() {
            m_side = nextLinkedSide(m_segment, m_side);
            return *this;
        }
        friend bool operator==(const SideIterator& a, const SideIterator& b) { return a.m_side == b.m_side; }

        // The first side after `from` (from itself when inclusive) with a mutually linked segment; the
        // invalid direction past side 5.
        static Direction nextLinkedSide(ICellPathSegment* segment, const Direction& from, bool inclusive = false);

    private:
        ICellPathSegment* m_segment;
        Direction m_side;
    };

    using SegmentList = std::vector<ICellPathSegment*>;

    virtual void setActive(bool active) = 0;
    virtual bool isActive() = 0;
    virtual IPathHost* getHost() = 0;
    virtual PathClass* getPathClass() = 0;
    virtual const PathId& getPathId() = 0;
    // Rebuilds every endpoint image for the new shape.
    virtual void setPathId(const PathId& id) = 0;
    virtual void setHost(IPathHost* host) = 0;
    virtual ISceneObject* asObject() = 0;
    virtual SideIterator sidesBegin() = 0;
    virtual SideIterator sidesEnd() = 0;
    // The active segment of the neighbour on that board side when this segment joins the side and has it open;
    // with mutual, only when that segment links back.
    virtual ICellPathSegment* getLinkedSegment(const Direction& side, bool mutual) = 0;
    // Recomputes the energize rank, the energize colour handed to the host and the energized flag.
    virtual void relink() = 0;
    // from: the segment the energy came through; source: the energizer that sends it. Either may be null.
    virtual void addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) = 0;
    virtual void raiseEnergizeRank(int rank) = 0;
    virtual void removeEndpointImageClass(const std::string& name, ICellPathSegment* source) = 0;
    virtual bool isEnergized() = 0;
    // True when the walk's predicate stopped it.
    virtual bool walk(PathWalk& walk) = 0;
    virtual void update(float dt) = 0;
    virtual sigslot::signal1<ICellPathSegment*>& getDeactivatedSignal() = 0;
    // Tells the host that an activation walk from segment reached it along path.
    virtual void notifyHost(ICellPathSegment* segment, const SegmentList& path) = 0;
    virtual void detachHost() = 0;
    virtual PathEndpointImage* getEndpoint(const Direction& side) = 0;
    virtual void setSideOpen(const Direction& side, bool open) = 0;
    // True opens every side; false closes all six.
    virtual void clearClosedSides(bool open) = 0;
    virtual void onNeighbourUnlocking(const Direction& side) = 0;
    virtual void clearEnergySources() = 0;
    virtual bool isHostStable() = 0;
    // Whether a walk whose rank limit is rank may enter this segment.
    virtual bool acceptsRank(int rank) = 0;
    virtual bool clashesWith(int rank) = 0;
    virtual void reapplyPathId() = 0;
    virtual int getEnergizeRank() = 0;
    virtual void reserveHostForSparkle(IUnlockProcessor* processor) = 0;
    virtual void refreshHostEndpoints(IUnlockProcessor* processor) = 0;
    virtual void popUnusedEndpoints() = 0;
    virtual void popAllEndpoints() = 0;
    virtual void startPreview(IUnlockProcessor* source) = 0;
    virtual void endPreview() = 0;
    virtual void refreshEndpointImages() = 0;
    virtual void syncEndpointLinks() = 0;
    // Whether a walk may go on through this segment.
    virtual bool acceptsLinks() = 0;
    // Whether a walk enters this segment into its visited set.
    virtual bool isVisible() = 0;
    virtual std::string getDebugName() = 0;
    virtual bool isComboPath() = 0;

protected:
    ~ICellPathSegment() = default;
};
