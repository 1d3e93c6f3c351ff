// RouteCounter: links from masks, routes as bitmask walks, and the snapshot of a real board.
#include "tests/support/game/RouteCounter.h"

#include "game/board/CBasePath.h"
#include "game/board/Gameboard.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"

namespace testsupport {

// Counts the routes of a board by depth-first search over a grid of places. The constructor
// precomputes six neighbour indexes per place, snapshot fills each place's side masks and states
// from the board's segments, and routesFrom or countFrom set up one Search and call walk. Walk
// recurses only through places that are linked on both sides and both active, keeps the places on
// the current path as bits of one 64-bit word, and ends a route at a place that has the start's
// colour. Search holds everything one call shares: the limits, the counters and the current path.
// Place indexes must stay below 64 so that each bit shift fits that word.
struct RouteCounter::Search {
    int start = 0;
    // Bit i is set while place i is on the current path; it is cleared on the way back, so other
    // branches may pass through that place again.
    uint64_t visited = 0;
    std::vector<int> path;
    // Null in countFrom, so routes are only counted and never copied.
    std::vector<std::vector<int>>* routes = nullptr;
    // Never left above maxRoutes, because walk undoes the increment that passes the limit.
    long long count = 0;
    // Places entered, the start included; when an entry takes it past maxVisits the walk stops.
    // For example, with maxVisits 3 the fourth entry stops it.
    int visits = 0;
    int maxVisits = 0;
    int maxRoutes = 0;
    // Once this is set, every side loop ends and the recursion unwinds without entering any new
    // place.
    bool stopped = false;
};

RouteCounter::RouteCounter(int columns, int rows, int lowColumn, int lowRow)
    : m_columns(columns), m_rows(rows), m_lowColumn(lowColumn), m_lowRow(lowRow),
      m_places(static_cast<size_t>(columns * rows)), m_neighbours(static_cast<size_t>(columns * rows * 6), -1) {
    // The board's rule: odd columns stand half a place lower, so their diagonal neighbours are a row lower.
    for (int place = 0; place < columns * rows; ++place) {
        const int c = columnOf(place);
        const int r = rowOf(place);
        // Row from which the diagonal offsets are taken. From column 1, row 2 (odd): t is 1, so
        // side 1 is (2,2) and side 2 is (2,1). From column 0, row 2: side 1 is (1,3) and side 2 is
        // (1,2). Opposite sides always differ by 3.
        const int t = c % 2 != 0 ? r - 1 : r;
        const int places[6][2] = {{c, r + 1}, {c + 1, t + 1}, {c + 1, t}, {c, r - 1}, {c - 1, t}, {c - 1, t + 1}};
        for (int side = 0; side < 6; ++side) {
            const int nc = places[side][0];
            const int nr = places[side][1];
            // The bounds are taken relative to the lowest column and row, so boards that do not
            // start at 0 still index from 0.
            if (nc >= lowColumn && nc < lowColumn + columns && nr >= lowRow && nr < lowRow + rows) {
                m_neighbours[static_cast<size_t>(place * 6 + side)] = index(nc, nr);
            }
        }
    }
}

int RouteCounter::neighbour(int place, int side) const {
    return m_neighbours[static_cast<size_t>(place * 6 + side)];
}

// True only when the place holds a segment, its shape has that side, and that side is not closed.
bool RouteCounter::joinsOpen(int place, int side) const {
    const RoutePlace& p = m_places[static_cast<size_t>(place)];
    return p.present && (p.sides >> side & 1u) && !(p.closed >> side & 1u);
}

// Both ends must open toward each other. Side s of this place must meet side (s+3)%6 of the other,
// for example 1 with 4. Both places must also be active.
int RouteCounter::linked(int place, int side) const {
    const int other = neighbour(place, side);
    if (other < 0 || !joinsOpen(place, side) || !joinsOpen(other, (side + 3) % 6)) {
        return -1;
    }
    return m_places[static_cast<size_t>(place)].active && m_places[static_cast<size_t>(other)].active ? other : -1;
}

void RouteCounter::walk(Search& s, int place) const {
    // Counted before anything is pushed, so a stop here returns with nothing to undo.
    if (++s.visits > s.maxVisits) {
        s.stopped = true;
        return;
    }
    s.visited |= uint64_t{1} << place;
    s.path.push_back(place);
    const RoutePlace& p = m_places[static_cast<size_t>(place)];
    const RoutePlace& start = m_places[static_cast<size_t>(s.start)];
    // A route ends at any place other than the start whose colour is non-empty and equal to the
    // start's. The walk never goes on past such a place.
    if (place != s.start && !p.colour.empty() && p.colour == start.colour) {
        // With maxRoutes 2, the third route found raises count to 3, sets stopped and lowers count
        // back to 2 without recording that route.
        if (++s.count > s.maxRoutes) {
            s.stopped = true;
            --s.count;
        } else if (s.routes) {
            s.routes->push_back(s.path);
        }
    } else if (p.passes) {
        for (int side = 0; side < 6 && !s.stopped; ++side) {
            const int next = linked(place, side);
            if (next < 0 || (s.visited >> next & 1u)) {
                continue;
            }
            const RoutePlace& n = m_places[static_cast<size_t>(next)];
            // The next place must be stable, and either a combo or of rank no higher than the
            // start's. A negative start rank counts as 0, so a start of rank -1 reaches a rank-0
            // place but not a rank-1 place.
            const bool accepts = n.stable && (n.combo || std::max(start.rank, 0) >= n.rank);
            if (accepts) {
                walk(s, next);
            }
        }
    }
    // Undone here so that sibling branches see the path and the mask as they were before this
    // place.
    s.path.pop_back();
    s.visited &= ~(uint64_t{1} << place);
}

std::vector<std::vector<int>> RouteCounter::routesFrom(int column, int row, int maxVisits, int maxRoutes,
                                                       bool* stopped) const {
    std::vector<std::vector<int>> routes;
    Search s;
    s.start = index(column, row);
    s.routes = &routes;
    s.maxVisits = maxVisits;
    s.maxRoutes = maxRoutes;
    // A start without a segment yields no routes, and stopped stays false.
    if (m_places[static_cast<size_t>(s.start)].present) {
        walk(s, s.start);
    }
    // Routes found before a limit cut the search are still returned.
    if (stopped) {
        *stopped = s.stopped;
    }
    return routes;
}

long long RouteCounter::countFrom(int column, int row, int maxVisits, int maxRoutes) const {
    Search s;
    s.start = index(column, row);
    s.maxVisits = maxVisits;
    s.maxRoutes = maxRoutes;
    // A start without a segment counts 0.
    if (m_places[static_cast<size_t>(s.start)].present) {
        walk(s, s.start);
    }
    return s.count;
}

RouteCounter RouteCounter::snapshot(Gameboard& board) {
    // The places get the board's size and lowest coordinates, so at() takes the board's own grid
    // coordinates.
    RouteCounter counter(board.getColumnCount(), board.getRowCount(), board.getLowestColumn(), board.getLowestRow());
    for (IPot* pot : board.getPots()) {
        const engine::Vector2<int> grid = *pot->getGridPosition();
        IPotContents* const contents = pot->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        IPathHost* const host = cell ? cell->asPathHost() : nullptr;
        auto* const segment = dynamic_cast<CBasePath*>(host ? host->getSegment() : nullptr);
        // A pot without a CBasePath segment leaves its place not present, so no link ever reaches
        // it.
        if (!segment) {
            continue;
        }
        RoutePlace& place = counter.at(grid.x, grid.y);
        place.present = true;
        // Each digit of the path id names one open side. For example, "14" sets bits 1 and 4,
        // which gives sides 0b10010.
        for (const char digit : segment->getPathId().getDigits()) {
            place.sides |= static_cast<uint8_t>(1u << (digit - '0'));
        }
        for (int side = 0; side < 6; ++side) {
            place.closed |= segment->isSideClosed(Direction::fromIndex(side)) ? static_cast<uint8_t>(1u << side) : 0;
        }
        place.active = segment->isActive();
        place.stable = cell->canPreview();
        place.rank = segment->getEnergizeRank();
        place.combo = segment->isComboPath();
        place.passes = segment->acceptsLinks();
        // Only energy cells get a colour; every other place keeps an empty one and so can never
        // end a route.
        if (IEnergyCell* const energy = cell->asEnergyCell()) {
            place.colour = energy->getColourName();
        }
    }
    return counter;
}

} // namespace testsupport
