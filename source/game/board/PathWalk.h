// PathWalk: the record of one depth-first walk over linked path segments: how deep it may still go, the rank a
// segment must accept to be entered, the segments entered and those on the way to the current one, the tests run
// on each entered segment and the segments already seen.
#pragma once

#include "game/board/ICellPathSegment.h"

#include <algorithm>
#include <utility>
#include <vector>

struct PathWalk {
    // Called with the entered segment, the current path (which already ends with it) and the callback's value.
    using Callback = bool (*)(ICellPathSegment* segment, const ICellPathSegment::SegmentList& path, void* value);

    int depth = 100;
    // A neighbour is entered only when it accepts this rank; 1000 accepts every stable segment.
    int rankLimit = 0;
    ICellPathSegment::SegmentList entered;
    ICellPathSegment::SegmentList currentPath;
    // True from the predicate ends the whole walk.
    Callback predicate = nullptr;
    void* predicateValue = nullptr;
    // A filter that answers false lets its segment be entered but not gone through.
    std::vector<std::pair<Callback, void*>> filters;

    bool isVisited(ICellPathSegment* segment) const {
        return std::binary_search(m_visited.begin(), m_visited.end(), segment);
    }
    void markVisited(ICellPathSegment* segment) {
        const auto at = std::lower_bound(m_visited.begin(), m_visited.end(), segment);
        if (at == m_visited.end() || *at != segment) {
            m_visited.insert(at, segment);
        }
    }
    const ICellPathSegment::SegmentList& visited() const { return m_visited; }

private:
    // Sorted by address: boards are small, and a sorted vector costs no allocation per segment.
    ICellPathSegment::SegmentList m_visited;
};
