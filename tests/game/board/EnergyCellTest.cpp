// Energy cells and the completed-path search: the rules of a route on small boards, every route of a few hundred
// random boards against the independent route counter, and the search budget on a board whose routes explode.
#include "data/classes/BoardClasses.h"
#include "engine/Random.h"
#include "game/board/CBasePath.h"
#include "game/board/CEnergyCell.h"
#include "game/board/PathKinds.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/support/game/RouteCounter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The side digits of a mask of sides.
std::string digitsOf(int mask) {
    std::string digits;
    for (int side = 0; side < 6; ++side) {
        if (mask & (1 << side)) {
            digits += static_cast<char>('0' + side);
        }
    }
    return digits;
}

// Energy cells of both colours in every shape, and red ones of rank 2; a rank-2 track, a combo junction, and a red
// cell whose segment is plain track.
std::string energyClasses() {
    std::string items =
        "<pathclass name='rankedpath' type='normal' pathimageclass='plain' constenergizerank='2'/>"
        "<pathclass name='strongenergizer' type='energizer' pathimageclass='plain' energizingpathimageclass='preview' "
        "constenergizerank='2'/>"
        "<cellclass name='ranked' baseclass='normal' explicitpathclass='rankedpath'/>"
        "<cellclass name='junction' baseclass='normal' explicitpathclass='combo'/>"
        "<cellclass name='plainred' baseclass='red0' explicitpathclass='normal'/>";
    for (int mask = 1; mask < 64; ++mask) {
        const std::string s = digitsOf(mask);
        items += "<cellclass name='red_" + s + "' baseclass='red0' explicitpathid='" + s + "'/>";
        items += "<cellclass name='blue_" + s + "' baseclass='blue2' explicitpathid='" + s + "'/>";
        items += "<cellclass name='strong_" + s +
                 "' baseclass='red0' explicitpathclass='strongenergizer' "
                 "explicitpathid='" +
                 s + "'/>";
    }
    return items;
}

class EnergyCellTest : public gametest::BoardFixture {
protected:
    EnergyCellTest() : BoardFixture(energyClasses()) {}

    // A board record of one column or a grid, each place a cell class and a path id ("" for energy cells).
    struct Place {
        int column;
        int row;
        std::string cellClass;
        std::string pathId;
    };
    Gameboard* buildBoard(const std::vector<Place>& places) {
        m_boardClass = new GameboardClass();
        m_boardClass->name = "made";
        m_boardClass->potSize = {40, 46};
        for (const Place& p : places) {
            engine::Ref<VSpanInstance> entry(new VSpanInstance());
            entry->single = true;
            entry->position = {p.column, p.row};
            entry->pot.initialCellClass = p.cellClass;
            entry->pot.initialPathId = p.pathId.empty() ? "0" : p.pathId;
            m_boardClass->layout.push_back(entry);
        }
        return m_driver.build(m_boardClass.get());
    }
    // The grid place of a segment's cell.
    engine::Vector2<int> placeOf(ICellPathSegment* segment) {
        IGameCell* const cell = segment->getHost()->asGameCell();
        return *cell->asPotContents()->getHost()->getGridPosition();
    }
    // The routes announced by one search from the energy cell at a place, as grid places.
    std::vector<std::vector<engine::Vector2<int>>> searchFrom(int column, int row) {
        m_driver.routes.clear();
        cellAt(column, row)->asEnergyCell()->findCompletedPaths();
        std::vector<std::vector<engine::Vector2<int>>> found;
        for (const auto& route : m_driver.routes) {
            found.emplace_back();
            for (ICellPathSegment* segment : route) {
                found.back().push_back(placeOf(segment));
            }
        }
        return found;
    }

    engine::Ref<GameboardClass> m_boardClass;
};

using Route = std::vector<engine::Vector2<int>>;

TEST_F(EnergyCellTest, TwoFacingEnergyCellsAnnounceTheirRouteFromEachEnd) {
    ASSERT_NE(buildBoard({{0, 0, "red_0", ""}, {0, 1, "red_3", ""}}), nullptr);
    EXPECT_EQ(searchFrom(0, 0), (std::vector<Route>{{{0, 0}, {0, 1}}}));
    EXPECT_EQ(searchFrom(0, 1), (std::vector<Route>{{{0, 1}, {0, 0}}}));
    auto* const energy = dynamic_cast<CEnergyCell*>(cellAt(0, 0));
    EXPECT_FALSE(energy->isSwitchable());
    EXPECT_TRUE(energy->matchesColour("red"));
    EXPECT_FALSE(energy->matchesColour("Red"));
    EXPECT_EQ(energy->getUnlockProcessorName(), "default");
    EXPECT_EQ(energy->getClassStringA(), "preview");
    EXPECT_EQ(energy->asDynamicPathHost(), nullptr);
}

// A red cell, a straight cell in some state, a red cell.
TEST_F(EnergyCellTest, ARouteIsAnnouncedOnlyThroughIdleOrPreviewingCells) {
    const struct {
        const char* state;
        bool announced;
    } cases[] = {{"idle", true},       {"preview", true},         {"rotate", false},
                 {"falling", false},   {"reward", false},         {"inactive", false},
                 {"condemned", false}, {"sparklewaiting", false}, {"timebomb", false}};
    for (const auto& c : cases) {
        ASSERT_NE(buildBoard({{0, 0, "red_0", ""}, {0, 1, "normal", "03"}, {0, 2, "red_3", ""}}), nullptr);
        CPathedCell* const middle = cellAt(0, 1);
        const std::string state = c.state;
        if (state == "sparklewaiting") {
            middle->setState("preview");
            middle->reserveForSparkle();
        } else if (state == "timebomb") {
            middle->startTimeBomb(engine::RandomRange(100.0f, 100.0f));
        } else {
            middle->setState(state);
        }
        EXPECT_EQ(searchFrom(0, 0).size(), c.announced ? 1u : 0u) << c.state;
    }
}

TEST_F(EnergyCellTest, RanksOneWayLinksAndColoursDecideWhereARouteGoes) {
    // A rank-2 track: a red energizer of rank 1 cannot pass it, one of rank 2 can.
    ASSERT_NE(buildBoard({{0, 0, "red_0", ""}, {0, 1, "ranked", "03"}, {0, 2, "strong_3", ""}}), nullptr);
    EXPECT_TRUE(searchFrom(0, 0).empty());
    EXPECT_EQ(searchFrom(0, 2), (std::vector<Route>{{{0, 2}, {0, 1}, {0, 0}}}));

    // A side closed on one cell only: the link is one-way and never entered.
    ASSERT_NE(buildBoard({{0, 0, "red_0", ""}, {0, 1, "normal", "03"}, {0, 2, "red_3", ""}}), nullptr);
    cellAt(0, 1)->getSegment()->setSideOpen(Direction::fromIndex(0), false);
    EXPECT_NE(cellAt(0, 2)->getSegment()->getLinkedSegment(Direction::fromIndex(3), false), nullptr);
    EXPECT_TRUE(searchFrom(0, 0).empty());
    EXPECT_TRUE(searchFrom(0, 2).empty());

    // A blue cell on the way is walked through; the first red one ends the route, whatever links on.
    ASSERT_NE(buildBoard({{0, 0, "red_0", ""}, {0, 1, "blue_03", ""}, {0, 2, "red_03", ""}, {0, 3, "red_3", ""}}),
              nullptr);
    EXPECT_EQ(searchFrom(0, 0), (std::vector<Route>{{{0, 0}, {0, 1}, {0, 2}}}));
    EXPECT_EQ(searchFrom(0, 2), (std::vector<Route>{{{0, 2}, {0, 3}}, {{0, 2}, {0, 1}, {0, 0}}}));
}

// Two columns joined at both ends make a ring; each way round is one route, announced once.
TEST_F(EnergyCellTest, ARingGivesEachWayRoundOnceAndLoopsAreSkipped) {
    ASSERT_NE(buildBoard({{0, 0, "red_0", ""},
                          {0, 1, "normal", "023"},
                          {0, 2, "normal", "023"},
                          {1, 1, "normal", "05"},
                          {1, 2, "normal", "35"},
                          {0, 3, "red_3", ""}}),
              nullptr);
    const auto routes = searchFrom(0, 0);
    EXPECT_EQ(routes,
              (std::vector<Route>{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 3}}}));
    const testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*m_driver.getBoard());
    EXPECT_EQ(static_cast<long long>(routes.size()), counter.countFrom(0, 0, 1000, 1000));
    for (const Route& route : routes) {
        EXPECT_EQ(route.back(), engine::Vector2<int>(0, 3));
    }
}

TEST_F(EnergyCellTest, TheEnergyPassesOfACellWithoutAnEnergizerDoNothing) {
    ASSERT_NE(buildBoard({{0, 0, "plainred", ""}, {0, 1, "normal", "03"}}), nullptr);
    IEnergyCell* const energy = cellAt(0, 0)->asEnergyCell();
    std::set<ICellPathSegment*> shared;
    energy->releaseEnergized(shared);
    energy->reenergize();
    energy->collectEnergized(shared);
    energy->resolveShared(shared);
    EXPECT_TRUE(shared.empty());
    EXPECT_EQ(cellAt(0, 1)->getPathTag(), "");
}

// Every route of a few hundred random 9 x 7 boards: energy cells of two colours and two ranks, tracks of rank 2,
// combo junctions, cells in unstable states and sides closed on one cell only; energized once as the level does.
TEST_F(EnergyCellTest, RandomBoardsAnnounceExactlyTheRoutesOfTheIndependentCounter) {
    constexpr int kColumns = 9;
    constexpr int kRows = 7;
    // Tracks walked at random between two energy cells of one colour make routes likely; random extra sides,
    // ranks, junctions and states then cut, join and block them.
    const auto neighbourOf = [](int place, int side) {
        const int c = place / kRows;
        const int r = place % kRows;
        const int t = c % 2 != 0 ? r - 1 : r;
        const int places[6][2] = {{c, r + 1}, {c + 1, t + 1}, {c + 1, t}, {c, r - 1}, {c - 1, t}, {c - 1, t + 1}};
        const int nc = places[side][0];
        const int nr = places[side][1];
        return nc >= 0 && nc < kColumns && nr >= 0 && nr < kRows ? nc * kRows + nr : -1;
    };
    const char* const colours[] = {"red_", "blue_", "strong_"};
    int totalRoutes = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        engine::srand(seed);
        int masks[kColumns * kRows] = {};
        const char* energy[kColumns * kRows] = {};
        const int tracks = 3 + engine::rand() % 3;
        for (int t = 0; t < tracks; ++t) {
            int start = engine::rand() % (kColumns * kRows);
            if (masks[start] || energy[start]) {
                continue;
            }
            std::vector<int> path{start};
            const int length = 3 + engine::rand() % 9;
            for (int step = 0; step < length; ++step) {
                const int side = engine::rand() % 6;
                const int next = neighbourOf(path.back(), side);
                if (next < 0 || energy[next] || std::find(path.begin(), path.end(), next) != path.end()) {
                    continue;
                }
                masks[path.back()] |= 1 << side;
                masks[next] |= 1 << ((side + 3) % 6);
                path.push_back(next);
            }
            if (path.size() >= 2) {
                const char* const colour = colours[engine::rand() % 3];
                energy[path.front()] = colour;
                energy[path.back()] = engine::rand() % 4 == 0 ? colours[engine::rand() % 3] : colour;
            }
        }
        std::vector<Place> places;
        for (int place = 0; place < kColumns * kRows; ++place) {
            int& mask = masks[place];
            if (!energy[place] && (mask == 0 || engine::rand() % 4 == 0)) {
                mask |= 1 << (engine::rand() % 6);
            }
            if (energy[place]) {
                places.push_back({place / kRows, place % kRows, energy[place] + digitsOf(mask), ""});
                continue;
            }
            const int kind = engine::rand() % 100;
            const char* const cls = kind < 84 ? "normal" : kind < 92 ? "ranked" : "junction";
            places.push_back({place / kRows, place % kRows, cls, digitsOf(mask)});
        }
        ASSERT_NE(buildBoard(places), nullptr);
        for (IPot* pot : m_driver.getBoard()->getPots()) {
            auto* const cell = dynamic_cast<CPathedCell*>(pot->getContents());
            if (!cell || cell->asEnergyCell()) {
                continue;
            }
            const int roll = engine::rand() % 100;
            if (roll < 6) {
                cell->setState("preview");
            } else if (roll < 10) {
                cell->setState("inactive");
            } else if (roll < 13) {
                cell->setState("preview");
                cell->reserveForSparkle();
            } else if (roll < 16) {
                cell->setState("rotate");
            }
            if (engine::rand() % 10 == 0) {
                cell->getSegment()->setSideOpen(Direction::fromIndex(engine::rand() % 6), false);
            }
        }
        m_driver.refreshEnergy();
        const testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*m_driver.getBoard());
        for (IEnergyCell* energy : m_driver.energyCells) {
            auto* const cell = dynamic_cast<CEnergyCell*>(energy);
            const engine::Vector2<int> at = *cell->getHost()->getGridPosition();
            const auto expected =
                counter.routesFrom(at.x, at.y, CEnergyCell::kMaxSearchVisits, CEnergyCell::kMaxSearchRoutes);
            const auto found = searchFrom(at.x, at.y);
            ASSERT_EQ(found.size(), expected.size()) << "seed " << seed << " from " << at.x << "," << at.y;
            for (size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].size(), expected[i].size()) << "seed " << seed;
                for (size_t j = 0; j < found[i].size(); ++j) {
                    ASSERT_EQ(counter.index(found[i][j].x, found[i][j].y), expected[i][j]) << "seed " << seed;
                }
            }
            totalRoutes += static_cast<int>(found.size());
        }
    }
    // The boards are meant to have routes, not only to agree on having none.
    EXPECT_GT(totalRoutes, 500);
}

// A 5 x 4 board of six-sided cells with six-sided red cells in two corners has tens of thousands of routes; the
// search stops at its budget, with exactly the routes the counter finds within the same budget.
TEST_F(EnergyCellTest, TheSearchStopsAtItsBudgetOnABoardOfSixSidedCells) {
    std::vector<Place> places;
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 4; ++r) {
            const bool corner = (c == 0 && r == 0) || (c == 4 && r == 3);
            places.push_back({c, r, corner ? "red_012345" : "normal", corner ? "" : "012345"});
        }
    }
    ASSERT_NE(buildBoard(places), nullptr);
    const auto found = searchFrom(0, 0);
    auto* const cell = dynamic_cast<CEnergyCell*>(cellAt(0, 0));
    EXPECT_TRUE(cell->lastSearchStopped());
    EXPECT_LE(found.size(), static_cast<size_t>(CEnergyCell::kMaxSearchRoutes));
    const testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*m_driver.getBoard());
    bool stopped = false;
    const auto expected =
        counter.routesFrom(0, 0, CEnergyCell::kMaxSearchVisits, CEnergyCell::kMaxSearchRoutes, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(found.size(), expected.size());
    // The route budget is what stops this search; the log line counts the routes it reported.
    EXPECT_EQ(found.size(), static_cast<size_t>(CEnergyCell::kMaxSearchRoutes));
    EXPECT_NE(m_engine.log.find(" SEGMENTS AND " + std::to_string(found.size()) + " ROUTES\n"), std::string::npos)
        << m_engine.log;
    // Without the budget there are far more.
    EXPECT_GT(counter.countFrom(0, 0, 1 << 30, 100000), 10000);
}

} // namespace
