// CBasePath: shape and endpoints, linking, energy rank and colour, activity, the per-frame update, closed sides,
// popping, walks and the side iterator.
#include "game/board/CBasePath.h"

#include "data/DataAccess.h"
#include "data/classes/BoardClasses.h"
#include "engine/Engine.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/PathEndpointImage.h"
#include "game/board/PathWalk.h"
#include "game/level/INormalGameLevel.h"
#include "tools/FreezableContainer.h"

#include <algorithm>
#include <cstdio>

// Scans sides upward from from, or from the side after it when inclusive is false, and returns the
// first side with a mutual link. For example, with links on sides 2 and 4 and from = 2, an
// inclusive call gives 2 and an exclusive one gives 4. Once the scan passes the last side it
// returns the invalid direction, which is also what sidesEnd uses, so the iteration stops there.
Direction ICellPathSegment::SideIterator::nextLinkedSide(ICellPathSegment* segment, const Direction& from,
                                                         bool inclusive) {
    for (int side = inclusive ? from.index() : from.index() + 1; side >= 0 && side < Direction::kCount; ++side) {
        if (segment->getLinkedSegment(Direction::fromIndex(side), true)) {
            return Direction::fromIndex(side);
        }
    }
    return Direction::invalid();
}

// The rank starts at the class's constant energize rank. The endpoint images live in their own
// container, which is a child of this object's scene node.
CBasePath::CBasePath(PathClass* pathClass)
    : VelmarisClassInstance<PathClass>(pathClass), m_rank(pathClass->constEnergizeRank),
      m_endpointContainer(new FreezableContainer()) {
    container->addChild(m_endpointContainer.get());
}

// Each remaining endpoint image is unlinked before the segment goes away.
CBasePath::~CBasePath() {
    for (auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->linkTo(nullptr);
        }
    }
}

// Rebuilds the mask from the path id's digits, ignoring any character outside '0' to '5'. For
// example, the digits "03" give bits 0 and 3, a mask of 9.
void CBasePath::setSideMask() {
    m_sideMask = 0;
    for (const char c : m_pathId.getDigits()) {
        if (c >= '0' && c <= '5') {
            m_sideMask |= 1u << (c - '0');
        }
    }
}

bool CBasePath::isSideClosed(const Direction& side) const {
    // An invalid side always counts as open.
    return side.isValid() && (m_closedSides >> side.index()) & 1u;
}

// Asks the host cell once and keeps the answer. detachHost does not clear it, so the cached level
// outlives the host link.
INormalGameLevel* CBasePath::cachedLevel() {
    if (!m_level && m_hostCell) {
        m_level = m_hostCell->getLevel();
    }
    return m_level;
}

void CBasePath::noteBoardChanged(const std::string& why) {
    if (INormalGameLevel* const level = cachedLevel()) {
        level->noteBoardChanged(why);
    }
}

// Lookups are a linear scan of earlier names. A name with no class is not cached, so it is looked
// up again on every call.
PathImageClass* CBasePath::resolveImageClass(const std::string& name) {
    // An empty name names no class (a cell asked to preview without a processor's class).
    if (name.empty()) {
        return nullptr;
    }
    for (const auto& [known, cls] : m_resolvedClasses) {
        if (known == name) {
            return cls.get();
        }
    }
    PathImageClass* const cls = ::getDataClass<PathImageClass>(name);
    if (cls) {
        m_resolvedClasses.emplace_back(name, cls);
    }
    return cls;
}

// ---- shape and endpoints

PathEndpointImage* CBasePath::makeEndpoint(const Direction& side) {
    // A slot that already holds an image has that image unlinked and taken out of the container
    // before the new one replaces it.
    engine::Ref<PathEndpointImage>& slot = m_endpoints[side.index()];
    if (slot) {
        slot->linkTo(nullptr);
        m_endpointContainer->removeChild(slot->getComponent());
    }
    slot = new PathEndpointImage(side);
    slot->setOwner(this);
    const std::string& own = getDataClass()->pathImageClass;
    slot->addImageClass(own, resolveImageClass(own));
    m_endpointContainer->addChild(slot->getComponent());
    return slot.get();
}

void CBasePath::clearEndpoints() {
    m_closedSides = 0;
    m_endpointContainer->removeAllChildren();
    for (auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->linkTo(nullptr);
        }
    }
    for (auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->clearImageClasses();
            endpoint->linkTo(nullptr);
            endpoint = nullptr;
        }
    }
    m_pathId = PathId::makeInvalid();
    m_sideMask = 0;
}

void CBasePath::setPathId(const PathId& id) {
    // clearEndpoints also drops every closed side and image class, so the new id always starts
    // from bare endpoints.
    clearEndpoints();
    m_pathId = id;
    setSideMask();
    const std::string& digits = m_pathId.getDigits();
    if (!digits.empty()) {
        for (const char c : digits) {
            makeEndpoint(Direction::fromIndex(c - '0'));
        }
        // Any id with digits makes update relink the endpoints on each of the next three frames
        // while the segment is active.
        m_relinkCountdown = 3;
    }
    m_rank = getDataClass()->constEnergizeRank;
}

void CBasePath::setHost(IPathHost* host) {
    m_host = host;
    m_hostCell = host ? host->asGameCell() : nullptr;
}

void CBasePath::detachHost() {
    m_host = nullptr;
    m_hostCell = nullptr;
}

PathEndpointImage* CBasePath::getEndpoint(const Direction& side) {
    return side.isValid() ? m_endpoints[side.index()].get() : nullptr;
}

// ---- linking

ICellPathSegment* CBasePath::getLinkedSegment(const Direction& side, bool mutual) {
    // side is a board direction. Subtracting the host's frame direction gives the side in the
    // shape's own terms, and the side mask and closed sides are kept in those terms.
    if (!m_host) {
        return nullptr;
    }
    const Direction relative = side - m_host->getFrameDirection();
    if (!relative.isValid() || !joinsSide(relative.index()) || isSideClosed(relative)) {
        return nullptr;
    }
    IPathHost* const neighbour = m_host->getNeighbourSegment(side);
    ICellPathSegment* const linked = neighbour ? neighbour->getActiveSegment() : nullptr;
    if (!linked || !mutual) {
        return linked;
    }
    // The neighbour is asked with mutual set to false so the check does not recurse. The link
    // counts only if the neighbour's own facing side points back at this segment.
    return linked->getLinkedSegment(side.opposite(), false) == this ? linked : nullptr;
}

ICellPathSegment::SideIterator CBasePath::sidesBegin() {
    return SideIterator(this, SideIterator::nextLinkedSide(this, Direction::fromIndex(0), true));
}

ICellPathSegment::SideIterator CBasePath::sidesEnd() {
    return SideIterator(this, Direction::invalid());
}

void CBasePath::linkEndpointsToNeighbours() {
    // Marking a relink as pending makes the next update link again once the host is stable.
    m_relinkPending = true;
    for (int side = 0; side < Direction::kCount; ++side) {
        PathEndpointImage* const image = m_endpoints[side].get();
        if (!image) {
            continue;
        }
        const Direction d = Direction::fromIndex(side);
        ICellPathSegment* const linked = getLinkedSegment(d, true);
        IPathHost* const host = linked ? linked->getHost() : nullptr;
        IGameCell* const cell = host ? host->asGameCell() : nullptr;
        // A neighbour whose cell is moving is left unlinked. The pending relink picks it up on a
        // later frame.
        if (linked && !(cell && cell->isMoving())) {
            image->linkTo(linked->getEndpoint(d.opposite()));
        }
    }
}

void CBasePath::syncEndpointLinks() {
    for (auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->linkTo(nullptr);
        }
    }
}

// ---- energy

void CBasePath::relink() {
    // The rank is reset to the class constant, with a floor of 0, and then raised by every
    // endpoint whose top class has an energize colour. setPathTag is called once per such
    // endpoint, so the last one in side order sets the tag.
    m_energized = false;
    m_rank = std::max(getDataClass()->constEnergizeRank, 0);
    if (!m_host) {
        return;
    }
    for (const auto& endpoint : m_endpoints) {
        PathImageClass* const top = endpoint ? endpoint->getTopClass() : nullptr;
        if (top && !top->energizeColour.empty()) {
            m_energized = true;
            m_host->setPathTag(top->energizeColour);
            raiseEnergizeRank(top->energizeRank);
        }
    }
    if (m_energized) {
        m_relinkPending = true;
        return;
    }
    m_host->setPathTag(std::string());
    raiseEnergizeRank(0);
}

void CBasePath::addEndpointImageClass(const std::string& name, ICellPathSegment*, ICellPathSegment*) {
    PathImageClass* const cls = resolveImageClass(name);
    // A closed side gets no new class. A name with no class adds nothing, but relink still runs.
    for (int side = 0; side < Direction::kCount && cls; ++side) {
        if (m_endpoints[side] && !((m_closedSides >> side) & 1u)) {
            m_endpoints[side]->addImageClass(name, cls);
        }
    }
    relink();
}

void CBasePath::raiseEnergizeRank(int rank) {
    // The rank only rises, and never falls below the class constant. For example, with the rank at
    // 2 and the constant at 1, raising to 3 gives 3, while raising to 0 leaves 2.
    m_rank = std::max(std::max(m_rank, rank), getDataClass()->constEnergizeRank);
}

void CBasePath::removeEndpointImageClass(const std::string& name, ICellPathSegment*) {
    for (auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->removeImageClass(name);
        }
    }
    // After this segment relinks, each mutually linked neighbour relinks as well.
    relink();
    for (int side = 0; side < Direction::kCount; ++side) {
        if (ICellPathSegment* const linked = getLinkedSegment(Direction::fromIndex(side), true)) {
            linked->relink();
        }
    }
}

bool CBasePath::isHostStable() {
    return m_hostCell && m_hostCell->canPreview();
}

bool CBasePath::acceptsRank(int rank) {
    // A negative rank is treated as 0. For example, a segment of rank 2 accepts 2 or 3 but not 1.
    return m_hostCell && isHostStable() && std::max(rank, 0) >= m_rank;
}

bool CBasePath::clashesWith(int rank) {
    // Neither a zero rank on either side nor two equal ranks ever clash. Any other pair clashes
    // only while the host can preview.
    if (!m_hostCell || rank == 0 || m_rank == 0 || rank == m_rank) {
        return false;
    }
    return isHostStable();
}

// ---- activity and the frame

void CBasePath::setActive(bool active) {
    if (!active) {
        m_energized = false;
    }
    if (active == m_active) {
        return;
    }
    m_active = active;
    // refresh runs only when the activity actually changes.
    refresh();
    // Under the developer's overlay an inactive segment's endpoints show faded, so its state can be seen at a glance.
    if (engine::gEngine && engine::gEngine->isDebugDraw()) {
        m_endpointContainer->setOpacity(m_active ? 1.0f : 0.5f);
    }
    if (!m_active && m_energized) {
        reapplyPathId();
    }
}

engine::Container* CBasePath::getEndpointContainer() const {
    return m_endpointContainer.get();
}

void CBasePath::refresh() {
    if (m_active) {
        linkEndpointsToNeighbours();
        activatedSignal.emit(this);
        // The walk runs on the next update rather than here.
        m_activationWalkPending = true;
    } else {
        deactivatedSignal.emit(this);
        syncEndpointLinks();
    }
    noteBoardChanged(std::string());
}

namespace {

// The walk's value is the starting segment. Every segment reached tells its host about the start,
// and the filter always returns true, so it never blocks the walk.
bool notifyEntered(ICellPathSegment* segment, const ICellPathSegment::SegmentList& path, void* start) {
    segment->notifyHost(static_cast<ICellPathSegment*>(start), path);
    return true;
}

} // namespace

void CBasePath::update(float) {
    if (m_activationWalkPending) {
        m_activationWalkPending = false;
        PathWalk w;
        // A rank limit of 0 lets the walk enter only segments whose rank is at most 0.
        w.rankLimit = 0;
        w.filters.emplace_back(&notifyEntered, static_cast<ICellPathSegment*>(this));
        walk(w);
    }
    if (m_relinkCountdown > 0 && m_active) {
        --m_relinkCountdown;
        linkEndpointsToNeighbours();
    }
    for (const auto& endpoint : m_endpoints) {
        if (endpoint) {
            endpoint->update();
        }
    }
    if (m_relinkPending) {
        m_relinkPending = false;
        if (isHostStable()) {
            linkEndpointsToNeighbours();
            // Linking asks for another pass; once stable, one pass a change is enough.
            m_relinkPending = false;
        }
    }
}

void CBasePath::notifyHost(ICellPathSegment* segment, const SegmentList& path) {
    if (m_host) {
        IPathHost* const from = segment ? segment->getHost() : nullptr;
        m_host->onSegmentEnergized(from, path);
    }
}

bool CBasePath::walk(PathWalk& w) {
    ICellPathSegment* const self = this;
    if (isVisible()) {
        w.markVisited(self);
    }
    w.entered.push_back(self);
    w.currentPath.push_back(self);
    --w.depth;
    bool through = true;
    // The filter is evaluated before through, so every filter runs even after an earlier one has
    // blocked the walk.
    for (const auto& [filter, value] : w.filters) {
        through = filter(self, w.currentPath, value) && through;
    }
    // A blocked segment stays visited and stays in entered, but its neighbours are not explored.
    if (through) {
        if (w.predicate && w.predicate(self, w.currentPath, w.predicateValue)) {
            // On success, depth and currentPath are left as they are, so currentPath still holds
            // the route from the start to the segment found.
            return true;
        }
        for (int side = 0; side < Direction::kCount; ++side) {
            ICellPathSegment* const next = getLinkedSegment(Direction::fromIndex(side), true);
            // A positive depth limits how many segments a route may hold. For example, a depth of
            // 2 drops to 0 at the second segment, and no step goes past it.
            if (next && next->acceptsRank(w.rankLimit) && w.depth != 0 && !w.isVisited(next) && next->walk(w)) {
                return true;
            }
        }
    }
    ++w.depth;
    w.currentPath.pop_back();
    return false;
}

// ---- closed sides, re-applying and popping

void CBasePath::setSideOpen(const Direction& side, bool open) {
    // Sides without an endpoint are ignored.
    if (!side.isValid() || !m_endpoints[side.index()]) {
        return;
    }
    const uint32_t bit = 1u << side.index();
    if (open) {
        // Opening only clears the bit; the image keeps whatever classes it has.
        m_closedSides &= ~bit;
        return;
    }
    // Closing an already closed side returns early, so the image is not rebuilt a second time.
    if (m_closedSides & bit) {
        return;
    }
    m_closedSides |= bit;
    // Closing puts a fresh image on the side, with only the class's own picture.
    makeEndpoint(side);
}

void CBasePath::clearClosedSides(bool open) {
    // 0x3f sets all six side bits.
    m_closedSides = open ? 0u : 0x3fu;
}

void CBasePath::reapplyPathId() {
    clearClosedSides(true);
    // The copy matters because setPathId first clears m_pathId to invalid. Passing m_pathId itself
    // would hand it the already cleared id.
    const PathId copy = m_pathId;
    setPathId(copy);
    linkEndpointsToNeighbours();
}

void CBasePath::popEndpoints(bool all) {
    if (!m_hostCell) {
        return;
    }
    const bool indestructible = m_hostCell->isIndestructible();
    IUnlockProcessor* const owner = all ? nullptr : m_hostCell->getOwner();
    bool dropped[6] = {};
    for (int side = 0; side < Direction::kCount; ++side) {
        if (!m_endpoints[side]) {
            continue;
        }
        const Direction d = Direction::fromIndex(side);
        // When only unused endpoints are popped, a side whose mutual neighbour's cell has the same
        // owner is kept.
        if (!all && owner) {
            ICellPathSegment* const linked = getLinkedSegment(d, true);
            IPathHost* const host = linked ? linked->getHost() : nullptr;
            IGameCell* const cell = host ? host->asGameCell() : nullptr;
            if (cell && cell->getOwner() == owner) {
                continue;
            }
        }
        // On an indestructible cell the side is closed and its image is reset to the class's own
        // picture. The path id keeps the side.
        if (indestructible) {
            setSideOpen(d, false);
            PathEndpointImage* const image = m_endpoints[side].get();
            image->linkTo(nullptr);
            image->update();
            image->playPopEffect();
            image->clearImageClasses();
            const std::string& own = getDataClass()->pathImageClass;
            image->addImageClass(own, resolveImageClass(own));
            image->update();
        } else {
            // The local reference holds the image while it is torn down. The slot itself is
            // cleared only after the loop.
            const engine::Ref<PathEndpointImage> image = m_endpoints[side];
            m_pathId.removeSide(d);
            image->playPopEffect();
            image->clearImageClasses();
            image->linkTo(nullptr);
            image->getComponent()->removeAllChildren();
            image->removeFromScene();
            dropped[side] = true;
        }
    }
    for (int side = 0; side < Direction::kCount; ++side) {
        if (dropped[side]) {
            m_endpoints[side] = nullptr;
        }
    }
    // The mask is rebuilt from the shortened path id, so removed sides no longer join.
    setSideMask();
    noteBoardChanged(std::string());
}

// ---- hand-offs to the host and the endpoint images

void CBasePath::reserveHostForSparkle(IUnlockProcessor* processor) {
    if (m_host) {
        m_host->reserveForSparkle(processor);
    }
}

void CBasePath::refreshHostEndpoints(IUnlockProcessor* processor) {
    if (m_host) {
        m_host->refreshEndpoints(processor);
    }
}

void CBasePath::startPreview(IUnlockProcessor* source) {
    if (m_hostCell) {
        m_hostCell->startPreview(source);
    }
}

void CBasePath::endPreview() {
    if (m_hostCell) {
        m_hostCell->endPreview();
    }
}

void CBasePath::refreshEndpointImages() {
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& endpoint : m_endpoints) {
            if (endpoint) {
                endpoint->refreshImage();
            }
        }
    }
    m_relinkPending = true;
}

std::string CBasePath::getDebugName() {
    if (!m_hostCell) {
        return "Anon Path popping unused endpoints";
    }
    const std::string name = getDataClass()->params.getString("name", "???");
    char text[512];
    // snprintf truncates the text to 511 characters.
    std::snprintf(text, sizeof text, "Path (%s) of %s", name.c_str(), m_hostCell->getDebugName().c_str());
    return text;
}
