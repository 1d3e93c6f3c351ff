// CEnergyCell: the completed-path search with its budget, and the energy passes handed to its energizer.
#include "game/board/CEnergyCell.h"

#include "data/PrintLog.h"
#include "data/classes/CellClass.h"
#include "game/board/PathKinds.h"

#include <algorithm>

// The colour defaults to "red" when the class gives no "unlockcolour".
CEnergyCell::CEnergyCell(CellClass* cellClass)
    : CPathedCell(cellClass), m_colour(cellClass->classAttributes.getString("unlockcolour", "red")) {
    setPath(PathId::makeInvalid(), "normal");
}

CEnergyCell::~CEnergyCell() = default;

std::string CEnergyCell::getClassStringA() {
    return getCellClass()->previewPathImageClass;
}

std::string CEnergyCell::getClassStringB() {
    return getCellClass()->sparklePathImageClass;
}

std::string CEnergyCell::getUnlockProcessorName() {
    return getCellClass()->unlockProcessor;
}

// This is null when the segment is not a CEnergizingPath, and then the four energy passes below do
// nothing.
CEnergizingPath* CEnergyCell::energizer() const {
    return dynamic_cast<CEnergizingPath*>(m_segment.get());
}

void CEnergyCell::collectEnergized(std::set<ICellPathSegment*>& segments) {
    if (CEnergizingPath* const path = energizer()) {
        path->collectEnergized(segments);
    }
}

void CEnergyCell::reenergize() {
    if (CEnergizingPath* const path = energizer()) {
        path->swapAndPropagate();
    }
}

void CEnergyCell::resolveShared(const std::set<ICellPathSegment*>& segments) {
    if (CEnergizingPath* const path = energizer()) {
        path->propagateTo(segments);
    }
}

void CEnergyCell::releaseEnergized(const std::set<ICellPathSegment*>& segments) {
    if (CEnergizingPath* const path = energizer()) {
        path->releaseEnergized(segments);
    }
}

void CEnergyCell::update(float dt) {
    if (m_energized && m_segment) {
        m_segment->setHost(m_segment->getHost());
    }
    CPathedCell::update(dt);
}

// ---- the completed-path search

void CEnergyCell::findCompletedPaths() {
    if (!m_segment) {
        return;
    }
    // A receiver may release the cell; it must live until the search is over.
    const engine::Ref<CEnergyCell> keep(this);
    // The counters and flag reset on every search, so lastSearchStopped and lastSearchVisits
    // describe the last call only.
    m_searchVisits = 0;
    m_searchRoutes = 0;
    m_searchStopped = false;
    ICellPathSegment::SegmentList path;
    path.reserve(64);
    walkPaths(m_segment.get(), path);
    if (m_searchStopped) {
        printLog("ENERGY CELL %s STOPPED ITS PATH SEARCH AFTER %d SEGMENTS AND %d ROUTES\n", getDebugName().c_str(),
                 m_searchVisits, m_searchRoutes);
    }
}

bool CEnergyCell::closesPath(ICellPathSegment* segment, ICellPathSegment* start) {
    IPathHost* const host = segment->getHost();
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    IPathHost* const startHost = start->getHost();
    // Segments of the cell the search started from never close a route. Only a different energy
    // cell of the same colour does.
    if (!cell || cell == (startHost ? startHost->asGameCell() : nullptr)) {
        return false;
    }
    return cell->asEnergyCell() && cell->matchesColour(m_colour);
}

void CEnergyCell::walkPaths(ICellPathSegment* segment, ICellPathSegment::SegmentList& path) {
    // Visits are counted before the segment is entered. For example, the 8001st entry stops the
    // search and adds nothing to the path.
    if (++m_searchVisits > kMaxSearchVisits) {
        m_searchStopped = true;
        return;
    }
    path.push_back(segment);
    // The start alone never closes a route. A route ends at the first matching cell; the search
    // does not continue past it.
    if (path.size() > 1 && closesPath(segment, path.front())) {
        // Only announced routes are counted, so the log line after a stopped search tells how many were reported.
        if (m_searchRoutes >= kMaxSearchRoutes) {
            m_searchStopped = true;
        } else {
            ++m_searchRoutes;
            pathsCompleted.emit(path);
        }
    } else if (segment->acceptsLinks()) {
        // The starting segment's rank decides which segments the route may enter.
        const int rank = path.front()->getEnergizeRank();
        for (int side = 0; side < Direction::kCount && !m_searchStopped; ++side) {
            ICellPathSegment* const next = segment->getLinkedSegment(Direction::fromIndex(side), true);
            // Skipping segments already on the path keeps each route simple. The check is a linear
            // scan of the path.
            if (!next || std::find(path.begin(), path.end(), next) != path.end()) {
                continue;
            }
            if (next->acceptsRank(rank)) {
                walkPaths(next, path);
            }
        }
    }
    path.pop_back();
}
