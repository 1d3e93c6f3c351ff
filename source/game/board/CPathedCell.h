// CPathedCell: the cell that carries a path segment: it switches the segment on and off with its states, shows
// whether it is energized, clashing or previewing, reacts to sparkles passing through, and walks its linked network
// for the highlight under the mouse, the quiet test and the collection of the network's cells. CNormalCell adds the
// path that spawning gives a cell after it was made.
#pragma once

#include "data/PathId.h"
#include "engine/Ref.h"
#include "game/board/CBaseCell.h"
#include "game/board/IPathHost.h"

#include <set>
#include <string>

class ICellImageLayer;

class CPathedCell : public CBaseCell, public IPathHost {
public:
    explicit CPathedCell(CellClass* cellClass);
    ~CPathedCell() override;

    // Makes the segment of the path class (the cell class's "explicitpathclass" when it names one) with the id
    // (the class's "explicitpathid" when that is valid; "0" when neither is). Nothing without a "path" layer.
    virtual void setPath(const PathId& id, const std::string& pathClass);

    // IPathHost.
    ICellPathSegment* getActiveSegment() override;
    ICellPathSegment* getSegment() override { return m_segment.get(); }
    void setPathTag(const std::string& tag) override;
    IPathHost* getNeighbourSegment(const Direction& side) override;
    Direction getFrameDirection() override { return Direction::fromIndex(0); }
    void onSegmentEnergized(IPathHost*, const ICellPathSegment::SegmentList&) override {}
    void onSparkleEntered(IUnlockProcessor* processor) override;
    void onSparkleCrossed(IUnlockProcessor* processor) override;
    void onSparkleExited(IUnlockProcessor* processor) override;
    void onSparkleNotice(IUnlockProcessor*) override {}
    using CBaseCell::reserveForSparkle;
    void reserveForSparkle(IUnlockProcessor*) override { CBaseCell::reserveForSparkle(); }
    void refreshEndpoints(IUnlockProcessor* processor) override;
    engine::Container* getPathLayer() override;
    engine::Container* getSceneParent() override;
    IGameCell* asGameCell() override { return this; }
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }
    void setPathDirty() override { m_viewDirty = true; }

    // The base cell's hooks and operations this cell extends.
    void reset() override;
    void emitSegmentChanged() override;
    void onIdleEnter() override;
    void onRotateStart() override;
    void onRotated(const Direction& steps) override;
    void onRotateEnd() override;
    void onFallStart() override;
    void onPreviewStart() override;
    void onPreviewEnd() override;
    void onSparkleWaitStart() override;
    void onSparkleWaitEnd() override;
    void onRewardStart() override;
    void onCondemnedEnter() override;
    void onFadeSwitchStart() override;

    // IGameCell.
    IPathHost* asPathHost() override { return this; }
    void condemn() override;
    void crush() override;
    bool isSwitchable() override;
    bool isMoving() override { return !m_still; }
    bool claimForProcessor(IUnlockProcessor* processor) override;
    void startTimeBomb(const engine::RandomRange& range) override;

    // IPotContents.
    void attachToPot() override;
    void detachFromPot() override;
    void update(float dt) override;
    void refreshView() override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onPotCleared(std::set<IGameCell*>& cells) override;
    bool isQuiet(int kind) override;
    // Idle and linked to no other cell.
    bool isInIdleState() override;

    bool isPathEnabled() const { return m_pathEnabled; }
    const std::string& getPathTag() const { return m_pathTag; }
    const std::string& getAppliedPathTag() const { return m_appliedPathTag; }
    bool isCrossed() const { return m_crossed; }

protected:
    // Switches the segment on when the cell sits in a pot and wants it, and refreshes the highlight.
    void updateActivity();
    void setPathEnabled(bool enabled);
    // Every cell of the linked network highlighted, after every other highlight is cleared.
    void highlightNetwork();

    engine::Ref<ICellPathSegment> m_segment;
    bool m_pathEnabled = false;
    bool m_wasEnergized = false;
    std::string m_pathTag;
    std::string m_appliedPathTag;
    bool m_viewDirty = false;
    bool m_crossed = false;
    // Cleared while a sparkle crosses the cell, which then counts as moving.
    bool m_still = true;

private:
    ICellImageLayer* findImageLayer(const std::string& name) const;

    engine::Ref<ICellImageLayer> m_pathLayer;
    bool m_pathLayerLooked = false;
    engine::Ref<ICellImageLayer> m_sparkleLayer;
};

class CNormalCell : public CPathedCell, public IDynamicPathHost {
public:
    explicit CNormalCell(CellClass* cellClass) : CPathedCell(cellClass) {}

    IDynamicPathHost* asDynamicPathHost() override { return this; }
    // Only for a class that "canhostpaths".
    void setPath(const PathId& id, const std::string& pathClass) override;
    void setPathId(const PathId& id) override { setPath(id, "normal"); }
    void reservedPathOperation() override {}
};
