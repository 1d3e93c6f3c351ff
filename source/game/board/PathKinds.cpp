// The energizer's passes, the combo junction's sides and announcements, and the path factory.
#include "game/board/PathKinds.h"

#include "data/classes/BoardClasses.h"
#include "game/board/BoardOrder.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/PathEndpointImage.h"
#include "game/board/PathWalk.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <algorithm>

namespace {

// Gives '0' plus the side index for a valid side and 'x' otherwise, so view modes read like
// "comboendpoint2" or "comboendpointx".
char sideDigit(const Direction& side) {
    return side.isValid() ? static_cast<char>('0' + side.index()) : 'x';
}

} // namespace

// ---- the energizer

CEnergizingPath::CEnergizingPath(PathClass* pathClass)
    : CBasePath(pathClass), m_imageClass(pathClass->params.getString("energizingpathimageclass", "preview")) {}

CEnergizingPath::~CEnergizingPath() = default;

void CEnergizingPath::addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) {
    // An energizer shows only the looks of a completed path on its own ends, not the energy it spreads.
    if (name.find("preview") == std::string::npos && name.find("sparkle") == std::string::npos) {
        return;
    }
    CBasePath::addEndpointImageClass(name, from, source);
}

void CEnergizingPath::raiseEnergizeRank(int rank) {
    // With a host cell the rank is always set to the class's constEnergizeRank, whatever rank is
    // passed; without one the base rule applies.
    if (m_hostCell) {
        m_rank = getDataClass()->constEnergizeRank;
        return;
    }
    CBasePath::raiseEnergizeRank(rank);
}

void CEnergizingPath::refresh() {
    // Lets go of the last pass's segments before the base refresh, so none keeps the class through
    // the rebuild.
    releaseAll();
    CBasePath::refresh();
}

void CEnergizingPath::detachHost() {
    m_energizedSet.clear();
    m_previousSet.clear();
    CBasePath::detachHost();
}

void CEnergizingPath::releaseAll() {
    // Taken out first: a removal may reach back into this energizer.
    std::vector<engine::Ref<ICellPathSegment>> released;
    released.swap(m_energizedSet);
    // Sorted so removals run in the board's order rather than in the order the pass reached the
    // segments.
    sortInBoardOrder(released);
    for (const auto& segment : released) {
        segment->removeEndpointImageClass(m_imageClass, this);
    }
}

// Unlike releaseAll, the set keeps its segments; the argument is not read.
void CEnergizingPath::releaseEnergized(const std::set<ICellPathSegment*>&) {
    // A copy: a removal may reach back into this energizer.
    std::vector<engine::Ref<ICellPathSegment>> released = m_energizedSet;
    sortInBoardOrder(released);
    for (const auto& segment : released) {
        segment->removeEndpointImageClass(m_imageClass, this);
    }
}

void CEnergizingPath::swapAndPropagate() {
    // The last pass's segments become the previous set and the energized set starts empty, so
    // propagate() refills it with only what this pass reaches.
    m_previousSet.clear();
    m_previousSet.swap(m_energizedSet);
    propagate();
}

void CEnergizingPath::addEnergized(ICellPathSegment* segment) {
    // A pass reaches a few dozen segments at most.
    const bool known = std::any_of(m_energizedSet.begin(), m_energizedSet.end(),
                                   [segment](const engine::Ref<ICellPathSegment>& s) { return s.get() == segment; });
    if (!known) {
        m_energizedSet.emplace_back(segment);
    }
}

// The path ends with the entered segment, so the one before it is where the energy came from; with
// path [E, S1, S2], S2's previous is S1, and E has none.
bool CEnergizingPath::energizeSegment(ICellPathSegment* segment, const SegmentList& path, void* value) {
    auto* const self = static_cast<CEnergizingPath*>(value);
    ICellPathSegment* const previous = path.size() >= 2 ? path[path.size() - 2] : nullptr;
    if (previous && !segment->acceptsRank(previous->getEnergizeRank())) {
        return false;
    }
    // The neighbour is passed as from so a combo junction can find which of its sides the energy
    // arrived on.
    segment->addEndpointImageClass(self->m_imageClass, previous, self);
    segment->raiseEnergizeRank(self->getDataClass()->constEnergizeRank);
    self->addEnergized(segment);
    // Energy goes on through the segment only when it accepts links, which a combo junction grants
    // only once every side agrees.
    return segment->acceptsLinks();
}

void CEnergizingPath::propagate() {
    PathWalk w;
    w.rankLimit = getDataClass()->constEnergizeRank;
    w.filters.emplace_back(&CEnergizingPath::energizeSegment, this);
    walk(w);
}

void CEnergizingPath::collectEnergized(std::set<ICellPathSegment*>& segments) {
    for (const auto& segment : m_energizedSet) {
        segments.insert(segment.get());
    }
}

void CEnergizingPath::propagateTo(const std::set<ICellPathSegment*>& reached) {
    // Segments of the previous pass absent from reached are collected first; the previous set is
    // then cut down to just those, and only afterwards does each lose the class, in board order.
    std::vector<engine::Ref<ICellPathSegment>> dropped;
    for (const auto& segment : m_previousSet) {
        if (!reached.count(segment.get())) {
            dropped.push_back(segment);
        }
    }
    sortInBoardOrder(dropped);
    m_previousSet.erase(
        std::remove_if(m_previousSet.begin(), m_previousSet.end(),
                       [&](const engine::Ref<ICellPathSegment>& s) { return reached.count(s.get()) != 0; }),
        m_previousSet.end());
    for (const auto& segment : dropped) {
        segment->removeEndpointImageClass(m_imageClass, this);
    }
}

// ---- the combo junction

CComboPath::CComboPath(PathClass* pathClass) : CBasePath(pathClass) {}

int CComboPath::endpointCount() const {
    int count = 0;
    for (const auto& endpoint : m_endpoints) {
        count += endpoint ? 1 : 0;
    }
    return count;
}

void CComboPath::addEndpointImageClass(const std::string& name, ICellPathSegment* from, ICellPathSegment* source) {
    // Without a neighbour or a source the class goes through the base path; without a host the
    // sides and pending announcement are reset first.
    if (!from || !source) {
        CBasePath::addEndpointImageClass(name, from, source);
        return;
    }
    if (!m_host) {
        m_energizedSides.clear();
        m_announcePending = false;
        CBasePath::addEndpointImageClass(name, from, source);
        return;
    }
    Direction side = Direction::invalid();
    for (int d = 0; d < Direction::kCount; ++d) {
        if (getLinkedSegment(Direction::fromIndex(d), true) == from) {
            side = Direction::fromIndex(d);
            break;
        }
    }
    // Energy from a segment not linked on any side, or arriving on a closed side, is ignored.
    if (!side.isValid() || isSideClosed(side)) {
        return;
    }
    const Direction facing = m_hostCell ? *m_hostCell->getDirection() : Direction::fromIndex(0);
    const Direction relative = side - facing;
    m_energizedSides.insert(relative);
    PathEndpointImage* const endpoint = m_endpoints[side.index()].get();
    if (endpoint) {
        endpoint->addImageClass(name, resolveImageClass(name));
    }
    relink();
    refreshEndpointViews();
    m_announcePending = true;
    PathImageClass* const top = endpoint ? endpoint->getTopClass() : nullptr;
    // The side's rank is its endpoint's top energize rank after the add, or 0; ranks 2 and 2 give
    // combined 2 with equal ranks, while 2 and 1 give combined 2, not equal.
    m_sideRanks[relative] = top ? top->energizeRank : 0;
    bool first = true;
    m_equalRanks = true;
    for (const auto& [d, rank] : m_sideRanks) {
        if (first) {
            m_combinedRank = std::max(rank, 0);
            first = false;
        } else {
            m_equalRanks = m_equalRanks && rank == m_sideRanks.begin()->second;
            m_combinedRank = std::max(m_combinedRank, rank);
        }
    }
}

void CComboPath::removeEndpointImageClass(const std::string& name, ICellPathSegment* source) {
    noteBoardChanged(getDebugName() + " was deenergized");
    // Any removal clears every recorded side and rank, not only the source's; announcements and
    // view modes then follow the cleared state.
    m_energizedSides.clear();
    m_sideRanks.clear();
    m_announcePending = true;
    refreshEndpointViews();
    CBasePath::removeEndpointImageClass(name, source);
}

void CComboPath::update(float dt) {
    m_announceTimer += dt;
    // Announcements are checked only when the accumulated dt passes 0.1; the timer restarts then
    // whether or not one is pending.
    if (m_announceTimer > 0.1f) {
        m_announceTimer = 0.0f;
        if (m_announcePending) {
            m_announcePending = false;
            announceConnections();
        }
    }
    CBasePath::update(dt);
}

bool CComboPath::acceptsRank(int) {
    return isHostStable();
}

bool CComboPath::clashesWith(int rank) {
    // A non-zero rank differing from the combined rank clashes, but only while the host is stable
    // and the junction has a host and cell.
    return isHostStable() && m_host && m_hostCell && rank != m_combinedRank && rank != 0;
}

bool CComboPath::acceptsLinks() {
    // Example: with three endpoints, two energized sides give false even when their ranks match.
    return m_equalRanks && static_cast<int>(m_energizedSides.size()) == endpointCount();
}

void CComboPath::announceConnections() {
    // Unchanged sides, a missing cell or an unlocking cell announce nothing; a skipped change
    // waits for the next add or removal to mark one pending.
    if (m_energizedSides == m_announcedSides || !m_hostCell || m_hostCell->isUnlocking()) {
        return;
    }
    m_announcedSides = m_energizedSides;
    if (acceptsLinks()) {
        logGameEvent("combo path joined on " + std::to_string(m_announcedSides.size()) + " sides");
    }
    if (!m_announcedSides.empty()) {
        // The count is capped at 5, so the event is one of "comboconnect1" to "comboconnect5".
        const size_t count = std::min<size_t>(m_announcedSides.size(), 5);
        m_hostCell->playSoundEvent("comboconnect" + std::string(1, static_cast<char>('0' + count)));
    }
}

void CComboPath::refreshEndpointViews() {
    if (!m_host || !m_hostCell) {
        return;
    }
    const Direction facing = *m_hostCell->getDirection();
    for (int d = 0; d < Direction::kCount; ++d) {
        PathEndpointImage* const endpoint = m_endpoints[d].get();
        if (!endpoint) {
            continue;
        }
        const Direction relative = Direction::fromIndex(d) - facing;
        PathImageClass* const top = endpoint->getTopClass();
        // A side counts as arrived only when its endpoint has a top class and the relative side is
        // recorded as energized.
        const bool arrived = top && !m_energizedSides.empty() && m_energizedSides.count(relative);
        const std::string mode = std::string("comboendpoint") + sideDigit(relative);
        const std::string& colour = top ? top->energizeColour : std::string();
        // At most one of the four modes is on: the plain one for an empty colour, else copper,
        // silver or gold by name; any other colour leaves all off.
        m_hostCell->setViewMode(mode, arrived && colour.empty());
        m_hostCell->setViewMode(mode + "_copper", arrived && colour == "copper");
        m_hostCell->setViewMode(mode + "_silver", arrived && colour == "silver");
        m_hostCell->setViewMode(mode + "_gold", arrived && colour == "gold");
    }
}

// ---- the factory

AbstractClassInstance* createPath(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const pathClass = dynamic_cast<PathClass*>(&dataClass);
    if (!pathClass) {
        return nullptr;
    }
    const std::string& type = pathClass->type;
    if (type == "normal") {
        return new CNormalPath(pathClass);
    }
    if (type == "energizer") {
        return new CEnergizingPath(pathClass);
    }
    if (type == "combo") {
        return new CComboPath(pathClass);
    }
    return nullptr;
}
