// RouteCounter: an independent count of the completed routes of a board, from a snapshot of its cells' shapes and
// states: links come from side masks and the board's neighbour rule, the visited cells of a route are one bitmask.
// It is the oracle of the energy cell's completed-path search and its peer in the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Gameboard;

namespace testsupport {

// What the search reads of one place: its cell's segment shape and state.
struct RoutePlace {
    bool present = false;
    // Energy cells only.
    std::string colour;
    uint8_t sides = 0;
    uint8_t closed = 0;
    bool active = false;
    bool stable = false;
    int rank = 0;
    bool combo = false;
    // Whether a walk may go on through the segment (a combo junction decides for itself).
    bool passes = true;
};

class RouteCounter {
public:
    // At most 64 places, so that a route's visited cells fit one word.
    static constexpr int kMaxPlaces = 64;

    RouteCounter(int columns, int rows, int lowColumn, int lowRow);

    // The state of every cell of the board as the search would read it.
    static RouteCounter snapshot(Gameboard& board);

    RoutePlace& at(int column, int row) { return m_places[static_cast<size_t>(index(column, row))]; }
    int index(int column, int row) const { return (row - m_lowRow) * m_columns + (column - m_lowColumn); }
    int columnOf(int place) const { return place % m_columns + m_lowColumn; }
    int rowOf(int place) const { return place / m_columns + m_lowRow; }

    // Every route from the energy cell at (column, row), in the order the search announces them, as place
    // indexes from the start; the search stops past maxVisits entered places or maxRoutes routes.
    std::vector<std::vector<int>> routesFrom(int column, int row, int maxVisits, int maxRoutes,
                                             bool* stopped = nullptr) const;
    // Only how many, without keeping them.
    long long countFrom(int column, int row, int maxVisits, int maxRoutes) const;

private:
    struct Search;
    // The place next to place on a side, or -1.
    int neighbour(int place, int side) const;
    bool joinsOpen(int place, int side) const;
    // The mutually linked place on a side, or -1.
    int linked(int place, int side) const;
    void walk(Search& search, int place) const;

    int m_columns;
    int m_rows;
    int m_lowColumn;
    int m_lowRow;
    std::vector<RoutePlace> m_places;
    // Per place and side, the neighbour place or -1.
    std::vector<int> m_neighbours;
};

} // namespace testsupport
