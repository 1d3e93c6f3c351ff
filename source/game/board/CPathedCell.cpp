// CPathedCell: the segment and its activity, the view of energy and previews, sparkles and the network walks.
#include "game/board/CPathedCell.h"

#include "data/DataAccess.h"
#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "game/board/CellImageLayer.h"
#include "game/board/CellImageLayerStack.h"
#include "game/board/IPot.h"
#include "game/board/PathWalk.h"
#include "game/level/INormalGameLevel.h"

namespace {

// Every cell of the network is highlighted.
bool highlightCell(ICellPathSegment* segment, const ICellPathSegment::SegmentList&, void*) {
    // Segments whose host is not a game cell are passed over without stopping the walk.
    IPathHost* const host = segment->getHost();
    if (IGameCell* const cell = host ? host->asGameCell() : nullptr) {
        cell->setHighlighted(true);
    }
    return true;
}

bool collectCell(ICellPathSegment* segment, const ICellPathSegment::SegmentList&, void* cells) {
    IPathHost* const host = segment->getHost();
    if (IGameCell* const cell = host ? host->asGameCell() : nullptr) {
        // The set drops duplicates, so a cell reached along several links is collected once.
        static_cast<std::set<IGameCell*>*>(cells)->insert(cell);
    }
    return true;
}

// Stops at the first cell of the network that is not quiet by itself.
bool findRestless(ICellPathSegment* segment, const ICellPathSegment::SegmentList&, void*) {
    IPathHost* const host = segment->getHost();
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    // Kind -10 makes each neighbour skip its own network walk in isQuiet, so the test does not
    // walk again from every cell it reaches.
    return contents && !contents->isQuiet(-10);
}

bool findOtherCell(ICellPathSegment* segment, const ICellPathSegment::SegmentList&, void* self) {
    IPathHost* const host = segment->getHost();
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    // The caller passes this cell as an IGameCell pointer, so the comparison matches the IGameCell
    // subobject and not the raw object address.
    return cell && cell != self;
}

void showNode(ICellImageLayer* layer, bool shown) {
    engine::Component* const node = layer ? layer->getNode() : nullptr;
    if (!node) {
        return;
    }
    if (shown) {
        // Visibility works through suppressedFlags: clearing the visible bit there shows the node,
        // and setting it hides the node.
        node->suppressedFlags &= ~engine::kFlagVisible;
    } else {
        node->suppressedFlags |= engine::kFlagVisible;
    }
}

} // namespace

CPathedCell::CPathedCell(CellClass* cellClass) : CBaseCell(cellClass) {
    // The sparkle layer is cached here. The path layer is shown only when the cell class makes
    // paths visible.
    m_sparkleLayer = findImageLayer("sparkle");
    showNode(findImageLayer("path"), cellClass->pathVisible);
    showNode(m_sparkleLayer.get(), true);
}

CPathedCell::~CPathedCell() {
    if (m_segment) {
        // Detached so that the segment, which may outlive the cell, no longer refers back to it.
        m_segment->detachHost();
    }
    removeFromLevel();
}

ICellImageLayer* CPathedCell::findImageLayer(const std::string& name) const {
    // Walks the chained layer stacks in order; the first layer with the name wins.
    for (CellImageLayerStack* stack = m_layerStack.get(); stack; stack = stack->getNext()) {
        if (ICellImageLayer* const layer = stack->findLayer(name)) {
            return layer;
        }
    }
    return nullptr;
}

engine::Container* CPathedCell::getPathLayer() {
    // The lookup runs once; a missing layer is remembered as null and not searched again.
    if (!m_pathLayerLooked) {
        m_pathLayerLooked = true;
        m_pathLayer = findImageLayer("path");
    }
    return m_pathLayer ? m_pathLayer->getComponent() : nullptr;
}

engine::Container* CPathedCell::getSceneParent() {
    // Scene objects go under the sparkle layer when there is one, else under the path layer.
    return m_sparkleLayer ? m_sparkleLayer->getComponent() : getPathLayer();
}

// ---- the path

void CPathedCell::setPath(const PathId& id, const std::string& pathClass) {
    engine::Container* const layer = getPathLayer();
    if (!layer) {
        return;
    }
    const CellClass& cls = *getCellClass();
    const std::string className = cls.explicitPathClass.empty() ? pathClass : cls.explicitPathClass;
    const engine::Ref<ICellPathSegment> made(instantiate<ICellPathSegment, PathClass>(className, nullptr));
    // When the segment cannot be made, the old segment stays in place untouched.
    if (!made) {
        return;
    }
    if (m_segment) {
        // The old segment lets its neighbours go before it is dropped.
        m_segment->setActive(false);
        m_segment->detachHost();
        if (ISceneObject* const old = m_segment->asObject()) {
            old->removeFromScene();
        }
    }
    m_segment = made;
    m_segment->setHost(this);
    // The class's explicit id wins when valid. For example, an explicit id and an argument id that
    // are both invalid give "0".
    PathId shape = PathId(cls.explicitPathId).isValid() ? PathId(cls.explicitPathId) : id;
    if (!shape.isValid()) {
        shape = PathId("0");
    }
    m_segment->setPathId(shape);
    if (ISceneObject* const object = m_segment->asObject()) {
        layer->addChild(object->getComponent());
    }
    // The new segment becomes active only if the cell is in a pot and its path is enabled.
    updateActivity();
}

ICellPathSegment* CPathedCell::getActiveSegment() {
    return m_segment && m_segment->isActive() ? m_segment.get() : nullptr;
}

void CPathedCell::setPathTag(const std::string& tag) {
    if (m_pathTag != tag) {
        m_pathTag = tag;
    }
    // The view is marked dirty even when the tag is unchanged, so refreshView runs again.
    m_viewDirty = true;
}

IPathHost* CPathedCell::getNeighbourSegment(const Direction& side) {
    // Any missing link (no pot, no neighbour, no contents or no game cell) gives null.
    IPot* const neighbour = m_host ? m_host->getNeighbour(side) : nullptr;
    IPotContents* const contents = neighbour ? neighbour->getContents() : nullptr;
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    return cell ? cell->asPathHost() : nullptr;
}

void CPathedCell::refreshEndpoints(IUnlockProcessor*) {
    if (m_segment) {
        m_segment->popUnusedEndpoints();
    }
}

void CPathedCell::emitSegmentChanged() {
    segmentChanged.emit(this, getActiveSegment());
}

// ---- activity

void CPathedCell::setPathEnabled(bool enabled) {
    m_pathEnabled = enabled;
    updateActivity();
}

void CPathedCell::updateActivity() {
    if (!m_segment) {
        return;
    }
    const bool wanted = m_host && m_pathEnabled;
    // setActive is called only on a real change of state.
    if (wanted != m_segment->isActive()) {
        m_segment->setActive(wanted);
    }
    // While hovered, the highlight follows the activity: the network is lit while active and
    // cleared otherwise.
    if (m_hovered && wanted) {
        highlightNetwork();
    } else if (m_hovered) {
        if (INormalGameLevel* const level = getLevel()) {
            level->clearCellHighlights();
        }
    }
}

// ---- hooks of the states

void CPathedCell::reset() {
    CBaseCell::reset();
    m_pathTag.clear();
    m_still = true;
    m_crossed = false;
    if (m_segment) {
        m_segment->reapplyPathId();
    }
}

void CPathedCell::onIdleEnter() {
    // An indestructible cell reopens its closed sides and reapplies its path id when it returns to
    // idle.
    if (isIndestructible() && m_segment) {
        m_segment->clearClosedSides(true);
        m_segment->reapplyPathId();
    }
    setPathEnabled(true);
}

void CPathedCell::onRotateStart() {
    if (INormalGameLevel* const level = getLevel()) {
        // Ownership is handed back to the level before the path is switched off for the turn.
        level->forwardToOwner(this);
    }
    setPathEnabled(false);
}

void CPathedCell::onFallStart() {
    onRotateStart();
}

void CPathedCell::onRotated(const Direction& steps) {
    if (!m_segment) {
        return;
    }
    PathId turned = m_segment->getPathId();
    turned.rotate(steps);
    m_segment->setPathId(turned);
}

void CPathedCell::onRotateEnd() {
    highlightNetwork();
}

// Enabling comes before the image is added, so a cell in a pot has an active segment to receive
// the preview image.
void CPathedCell::onPreviewStart() {
    m_viewDirty = true;
    setPathEnabled(true);
    if (ICellPathSegment* const active = getActiveSegment()) {
        active->addEndpointImageClass(m_previewPathImage, nullptr, nullptr);
    }
}

void CPathedCell::onPreviewEnd() {
    if (ICellPathSegment* const active = getActiveSegment()) {
        active->removeEndpointImageClass(m_previewPathImage, nullptr);
    }
    m_previewPathImage.clear();
}

void CPathedCell::onSparkleWaitStart() {
    if (ICellPathSegment* const active = getActiveSegment()) {
        active->addEndpointImageClass(m_sparklePathImage, nullptr, nullptr);
    }
}

void CPathedCell::onSparkleWaitEnd() {
    // Works on the segment even while it is inactive.
    if (m_segment) {
        m_segment->clearEnergySources();
        m_segment->clearClosedSides(true);
        m_segment->removeEndpointImageClass(m_previewPathImage, nullptr);
    }
}

void CPathedCell::onRewardStart() {
    if (isIndestructible()) {
        if (ICellPathSegment* const active = getActiveSegment()) {
            active->reapplyPathId();
        }
    }
    setPathEnabled(false);
}

void CPathedCell::onCondemnedEnter() {
    setPathEnabled(false);
}

void CPathedCell::onFadeSwitchStart() {
    setPathEnabled(false);
}

// ---- operations

void CPathedCell::condemn() {
    // The reference keeps the cell alive in case condemning drops the last outside reference
    // during the call.
    const engine::Ref<CPathedCell> keep(this);
    setPathEnabled(false);
    CBaseCell::condemn();
}

void CPathedCell::crush() {
    const engine::Ref<CPathedCell> keep(this);
    // An indestructible cell keeps its path enabled when crushed.
    if (!isIndestructible()) {
        setPathEnabled(false);
    }
    CBaseCell::crush();
}

bool CPathedCell::isSwitchable() {
    // Requires the class to allow switching, and the cell to have no state or to be idle. An
    // energized active segment also refuses the switch.
    if (!getCellClass()->cellSwitchAllowed || (m_current && !m_current->isIdle())) {
        return false;
    }
    ICellPathSegment* const active = getActiveSegment();
    return !(active && active->isEnergized());
}

bool CPathedCell::claimForProcessor(IUnlockProcessor* processor) {
    // Only an idle, rotating or falling cell can be claimed.
    if (!m_current || (m_current != &m_idle && m_current != &m_rotating && m_current != &m_falling)) {
        return false;
    }
    if (INormalGameLevel* const level = getLevel()) {
        level->setCellOwner(this, processor);
    }
    m_extraReward = true;
    if (m_segment) {
        m_segment->popAllEndpoints();
    }
    return true;
}

void CPathedCell::startTimeBomb(const engine::RandomRange& range) {
    if (isIndestructible()) {
        m_layerStack->setViewMode("normal");
        if (m_segment) {
            m_segment->clearClosedSides(true);
            m_segment->removeEndpointImageClass(m_previewPathImage, nullptr);
        }
    }
    CBaseCell::startTimeBomb(range);
}

void CPathedCell::attachToPot() {
    CBaseCell::attachToPot();
    updateActivity();
}

void CPathedCell::detachFromPot() {
    if (INormalGameLevel* const level = getLevel()) {
        level->forwardToOwner(this);
    }
    CBaseCell::detachFromPot();
    // The host is cleared before updateActivity, so the segment is switched off.
    m_host = nullptr;
    updateActivity();
}

void CPathedCell::update(float dt) {
    const engine::Ref<CPathedCell> keep(this);
    // The sounds play only on a change of energized state. During a preview or an unlock no sound
    // plays, but the flag below still updates, so the change is not voiced later.
    if (!isPreviewing() && !isUnlocking()) {
        if (!m_wasEnergized && !m_appliedPathTag.empty()) {
            playSoundEvent("energize");
        } else if (m_wasEnergized && m_appliedPathTag.empty()) {
            playSoundEvent("deenergize");
        }
    }
    m_wasEnergized = !m_appliedPathTag.empty();
    if (m_segment) {
        m_segment->update(dt);
    }
    CBaseCell::update(dt);
}

void CPathedCell::refreshView() {
    if (m_pathTag != m_appliedPathTag) {
        m_viewDirty = true;
        m_appliedPathTag = m_pathTag;
    }
    if (!m_viewDirty) {
        return;
    }
    m_viewDirty = false;
    // Mode flags are set first; the early return below still leaves them set.
    m_settleCounter = 1;
    const bool energized = !m_appliedPathTag.empty();
    setViewMode("previewing", false);
    setViewMode("energized", energized);
    setViewMode("normal", !energized);
    if (!m_current || isUnlocking() || m_layerStack->getCurrentViewMode() == "sparklewaiting") {
        return;
    }
    const bool previewing = isPreviewing();
    if (!previewing && !energized) {
        m_layerStack->setViewMode("normal");
        return;
    }
    // Without a preview, and with a preview image that differs from the tag, the energized mode is
    // used. Tag "blue" clashing low gives "blue_clashing_low", and no clash gives
    // "blue_energized". A matching preview image falls through to the preview view.
    if (!previewing && m_previewPathImage != m_appliedPathTag) {
        m_layerStack->setViewMode(m_clash ? m_appliedPathTag + "_clashing_" + (m_clashLow ? "low" : "high")
                                          : m_appliedPathTag + "_energized");
        return;
    }
    setViewMode("previewing", true);
    m_layerStack->setViewMode(m_previewView);
}

// ---- sparkles

void CPathedCell::onSparkleEntered(IUnlockProcessor*) {
    // A cell already counted and in its reward state is not rewarded again.
    if (m_counted && m_current == &m_rewardState) {
        return;
    }
    playSoundEvent("sparkleentered");
    reward(std::string());
    notifyCounted();
}

void CPathedCell::onSparkleCrossed(IUnlockProcessor*) {
    m_crossed = true;
    m_still = false;
    if (m_segment) {
        m_segment->clearEnergySources();
        m_segment->syncEndpointLinks();
    }
    m_layerStack->setViewGroup("crossed", true);
    m_layerStack->setViewModeParts(getRewardVariant(), m_colour, "sparklecrossed", "prereward", false);
    playSoundEvent("sparklecrossed");
}

void CPathedCell::onSparkleExited(IUnlockProcessor*) {
    if (m_segment) {
        const PathId kept = m_segment->getPathId();
        m_segment->clearEnergySources();
        m_segment->syncEndpointLinks();
        // Setting an empty id and then the kept id makes the segment rebuild its shape. The
        // sources and links are cleared on both sides of that change.
        m_segment->setPathId(PathId(std::string()));
        m_segment->setPathId(kept);
        m_segment->clearEnergySources();
        m_segment->syncEndpointLinks();
    }
    setViewMode("exited", true);
    playSoundEvent("sparkleexited");
}

// ---- walks over the linked network

void CPathedCell::highlightNetwork() {
    INormalGameLevel* const level = getLevel();
    // The old highlights are cleared even when there is no active segment to light.
    if (level) {
        level->clearCellHighlights();
    }
    ICellPathSegment* const active = getActiveSegment();
    if (!active) {
        return;
    }
    PathWalk w;
    w.rankLimit = 1000;
    w.filters.emplace_back(&highlightCell, nullptr);
    active->walk(w);
}

void CPathedCell::onMouseEnter() {
    highlightNetwork();
    CBaseCell::onMouseEnter();
}

void CPathedCell::onMouseLeave() {
    if (INormalGameLevel* const level = getLevel()) {
        level->clearCellHighlights();
    }
    CBaseCell::onMouseLeave();
}

void CPathedCell::onPotCleared(std::set<IGameCell*>& cells) {
    // The caller's set is extended; nothing is added without an active segment.
    ICellPathSegment* const active = getActiveSegment();
    if (!active) {
        return;
    }
    PathWalk w;
    w.rankLimit = 1000;
    w.filters.emplace_back(&collectCell, &cells);
    active->walk(w);
}

bool CPathedCell::isQuiet(int kind) {
    if (!CBaseCell::isQuiet(kind)) {
        return false;
    }
    ICellPathSegment* const active = getActiveSegment();
    // Kind -10, or no active segment, trusts the base test alone without walking the network.
    if (kind == -10 || !active) {
        return true;
    }
    PathWalk w;
    w.rankLimit = 1000;
    w.predicate = &findRestless;
    return !active->walk(w);
}

bool CPathedCell::isInIdleState() {
    if (m_current != &m_idle) {
        return false;
    }
    ICellPathSegment* const active = getActiveSegment();
    if (!active) {
        return true;
    }
    PathWalk w;
    w.rankLimit = 1000;
    w.predicate = &findOtherCell;
    w.predicateValue = static_cast<IGameCell*>(this);
    // A walk that meets another cell means the network is linked, so the cell does not count as
    // idle.
    return !active->walk(w);
}

// ---- the normal cell

void CNormalCell::setPath(const PathId& id, const std::string& pathClass) {
    // Classes that cannot host paths keep no segment from spawning.
    if (getCellClass()->canHostPaths) {
        CPathedCell::setPath(id, pathClass);
    }
}
