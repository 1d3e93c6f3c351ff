// The board's per-frame paths on the fixture content's cells: a quiet and a changed frame of a 9 by 7 board with
// four energy cells (the level's update and settle passes), one energy refresh, and the completed-path search on
// random boards and on a board of six-sided cells that stops at its budget; each beside a plain peer on the same
// board: flat arrays of the same state tests, a bitmask flood, and the bitmask route counter.
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "devtools/support/PictureEngine.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/CEnergyCell.h"
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "tests/support/game/BoardDriver.h"
#include "tests/support/game/RouteCounter.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The 9 by 7 board has 63 places, so each fits one bit of a uint64_t in Energize_BitmaskFlood.
constexpr int kColumns = 9;
constexpr int kRows = 7;

// Lists the set bits of a six-bit side mask as ascending digits; for example 37 (binary 100101)
// gives "025". These strings name the shaped cell classes and the path ids.
std::string digitsOf(int mask) {
    std::string digits;
    for (int side = 0; side < 6; ++side) {
        if (mask & (1 << side)) {
            digits += static_cast<char>('0' + side);
        }
    }
    return digits;
}

// Registers itself as the global app when constructed, so board code reaches the theme through
// IVelmarisApp; every other call returns null or false, or does nothing.
class BenchApp : public IVelmarisApp {
public:
    explicit BenchApp(Theme* theme) : m_theme(theme) { IVelmarisApp::setInstance(this); }
    VelmarisScene* getScene() override { return nullptr; }
    Theme* getTheme() override { return m_theme; }
    bool pushScreen(GenericScreen*, bool, bool, bool) override { return false; }
    void popScreen(GenericScreen*) override {}
    void setFullFrameRate(bool) override {}
    bool playSound(const std::string&, float, float) override { return false; }

private:
    Theme* m_theme;
};

// The fixture content root loaded once: its classes, pictures, and energy cells of every shape made from its red
// and blue cell classes.
struct Content {
    devtools::PictureEngine engine;
    engine::Ref<Theme> theme{new Theme()};
    std::unique_ptr<BenchApp> app;
    engine::Ref<DataSet> base;
    engine::Ref<DataSet> shapes{new DataSet("shapes", 0)};

    // The shaped classes copy models out of the base set, so the base set is loaded and pushed
    // before the loop that makes them.
    Content() {
        devtools::ContentOptions options;
        options.root = QUILLAMOOR_FIXTURES "/board";
        if (!engine.openContent("bench_paths", options)) {
            fatalErrorf("bench_paths: no fixture content");
        }
        theme->loadFile("theme.xml");
        app = std::make_unique<BenchApp>(theme.get());
        registerBoardFactories();
        const engine::Ref<AbstractClassInstance> made(
            DataAccess::instance()->createInstance(nullptr, "datasetloaderclass / baseset", nullptr));
        auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
        loader->start(1);
        // A load that fails never finishes: its error ends the wait.
        while (!loader->waitUntilFinished(100)) {
            if (const std::string error = loader->getError(); !error.empty()) {
                fatalErrorf("%s", error.c_str());
            }
        }
        base = loader->takeDataSet()->getDataSet();
        base->push();
        // Each colour has one model class: "red0" for red and "blue2" for blue, chosen by the
        // colour's first letter.
        for (const char* colour : {"red", "blue"}) {
            auto* const model = dynamic_cast<CellClass*>(
                base->findItem(std::string("cellclass / ") + colour + (colour[0] == 'r' ? "0" : "2")));
            // Masks 1 to 63 cover every non-empty set of the six sides, 63 classes per colour; red
            // with mask 37 becomes "red_025" with path id "025", the same name randomBoard builds
            // for such an energy cell.
            for (int mask = 1; mask < 64; ++mask) {
                engine::Ref<CellClass> shaped(new CellClass(*model));
                shaped->name = std::string(colour) + "_" + digitsOf(mask);
                shaped->explicitPathId = digitsOf(mask);
                shapes->addItem("cellclass / " + shaped->name, shaped.get());
            }
        }
        // Pushing the set makes the shaped classes findable by name when board records are built.
        DataAccess::instance()->pushDataSet(shapes.get(), "");
    }
};

// The function-local static loads the content on the first call only, and every benchmark in this
// file shares it.
Content& content() {
    static Content loaded;
    return loaded;
}

// A board record: tracks walked at random between pairs of energy cells, the other places given random shapes.
engine::Ref<GameboardClass> randomBoard(unsigned seed, int tracks, int noiseSides) {
    engine::srand(seed);
    // A place's index is column * kRows + row; odd columns take their side neighbours one row up.
    // For example place 10 is column 1, row 3, so t is 2 and side 1 leads to column 2, row 3,
    // which is place 17. Off-board neighbours give -1.
    const auto neighbourOf = [](int place, int side) {
        const int c = place / kRows;
        const int r = place % kRows;
        const int t = c % 2 != 0 ? r - 1 : r;
        const int places[6][2] = {{c, r + 1}, {c + 1, t + 1}, {c + 1, t}, {c, r - 1}, {c - 1, t}, {c - 1, t + 1}};
        return places[side][0] >= 0 && places[side][0] < kColumns && places[side][1] >= 0 && places[side][1] < kRows
                   ? places[side][0] * kRows + places[side][1]
                   : -1;
    };
    int masks[kColumns * kRows] = {};
    // The colour prefix of each energy place; null marks every other place.
    const char* energy[kColumns * kRows] = {};
    // t grows only when a track is kept, so the loop retries until it has placed the requested
    // number of tracks.
    for (int t = 0; t < tracks;) {
        const int start = engine::rand() % (kColumns * kRows);
        if (masks[start] || energy[start]) {
            continue;
        }
        std::vector<int> path{start};
        // The walk makes at most 40 side draws and stops at 9 places; a side is skipped if it
        // leads off the board, onto an energy place, onto another track or back onto this path, so
        // tracks never cross or loop.
        for (int step = 0; step < 40 && path.size() < 9; ++step) {
            const int side = engine::rand() % 6;
            const int next = neighbourOf(path.back(), side);
            if (next < 0 || energy[next] || masks[next] || std::find(path.begin(), path.end(), next) != path.end()) {
                continue;
            }
            // Both ends of a step are opened: the side on this place and the opposite side (side +
            // 3) % 6 on the next, for example side 1 on place 10 and side 4 on place 17.
            masks[path.back()] |= 1 << side;
            masks[next] |= 1 << ((side + 3) % 6);
            path.push_back(next);
        }
        // Walks of fewer than 4 places are undone by clearing their masks, so those places can be
        // used again; a kept track's two ends become energy cells, red for even t and blue for odd
        // t.
        if (path.size() >= 4) {
            energy[path.front()] = energy[path.back()] = t % 2 ? "blue_" : "red_";
            ++t;
        } else {
            for (int place : path) {
                masks[place] = 0;
            }
        }
    }
    engine::Ref<GameboardClass> board(new GameboardClass());
    board->name = "bench";
    board->potSize = {40, 46};
    for (int place = 0; place < kColumns * kRows; ++place) {
        int mask = masks[place];
        if (!energy[place]) {
            // Other places gain noiseSides random sides, fewer when draws repeat a side, and at
            // least one side when noiseSides is 0; energy places keep their exact track sides, so
            // their class name matches one of the shaped classes.
            for (int i = 0; i < noiseSides || mask == 0; ++i) {
                mask |= 1 << (engine::rand() % 6);
            }
        }
        engine::Ref<VSpanInstance> entry(new VSpanInstance());
        entry->single = true;
        entry->position = {place / kRows, place % kRows};
        // Only an energy place gets a colour class; its name joins the prefix and the side digits,
        // as in "red_025".
        entry->pot.initialCellClass = energy[place] ? energy[place] + digitsOf(mask) : "normal";
        entry->pot.initialPathId = digitsOf(mask);
        board->layout.push_back(entry);
    }
    return board;
}

// A 5 by 4 board of six-sided cells with six-sided red energy cells in two corners.
engine::Ref<GameboardClass> sixSidedBoard() {
    engine::Ref<GameboardClass> board(new GameboardClass());
    board->name = "worst";
    board->potSize = {40, 46};
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 4; ++r) {
            engine::Ref<VSpanInstance> entry(new VSpanInstance());
            entry->single = true;
            entry->position = {c, r};
            // The two energy cells sit in opposite corners, column 0 row 0 and column 4 row 3.
            const bool corner = (c == 0 && r == 0) || (c == 4 && r == 3);
            // "012345" is mask 63, one of the shaped classes made in Content.
            entry->pot.initialCellClass = corner ? "red_012345" : "normal";
            entry->pot.initialPathId = "012345";
            board->layout.push_back(entry);
        }
    }
    return board;
}

// A driver with a board built and settled, as a level holds it between frames.
struct PlayedBoard {
    testsupport::BoardDriver driver;
    engine::Ref<GameboardClass> record;

    explicit PlayedBoard(engine::Ref<GameboardClass> boardRecord) : record(std::move(boardRecord)) {
        // Calling content() first loads the classes, the app and the board factories before build
        // needs them.
        content();
        driver.build(record.get());
        for (int i = 0; i < 30; ++i) {
            driver.frame(kFrame);
        }
        // Emptying the routes means the benchmarks start without any routes found during setup.
        driver.routes.clear();
    }
};

// The settle and energize benchmarks' board: four energy cells, red at the ends of one track and blue at the ends
// of the other, and two random sides on every other cell.
engine::Ref<GameboardClass> settleBoard() {
    return randomBoard(7, 2, 2);
}

// ---- one frame of the level's play

void BoardSettle_Ours(benchmark::State& state) {
    PlayedBoard played(settleBoard());
    // Arg 0 measures a quiet frame and Arg 1 a changed one.
    const bool changed = state.range(0) != 0;
    for (auto _ : state) {
        if (changed) {
            // The flag is set before each frame, so every measured frame counts as a changed one.
            played.driver.level.boardChanged = true;
        }
        played.driver.frame(kFrame);
        // Clearing the routes on each iteration keeps the list from growing over the run.
        played.driver.routes.clear();
    }
    state.SetLabel(std::to_string(played.driver.energyCells.size()) + " energy cells");
}
BENCHMARK(BoardSettle_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same state tests on flat arrays: per pot its tooltip state and spawning flag, per cell its settle count,
// clash, layers, age and lifetime, state and fall test, its segment's activation, relink countdown and pending
// relink, per endpoint the level, pending effect, partner clash and clash effect, and per cell the view test;
// a changed frame runs them twice with a bitmask flood from every energizer and a route count from every one.
void BoardSettle_FlatArray(benchmark::State& state) {
    PlayedBoard played(settleBoard());
    // The snapshot is taken after settling, so its side masks, ranks and colours are those of the
    // settled board.
    testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*played.driver.getBoard());
    const size_t cells = static_cast<size_t>(kColumns * kRows);
    // The start values make no cell skipped (tooltip 6, spawning 0), keep every segment active and
    // set lifetime to 1.0e9, which age never reaches.
    std::vector<int> tooltip(cells, 6), settle(cells, 0), relink(cells, 0), ranks(cells, 0);
    std::vector<uint8_t> spawning(cells, 0), clash(cells, 0), clashShown(cells, 0), idle(cells, 1), below(cells, 1);
    std::vector<uint8_t> pending(cells, 0), active(cells, 1), sides(cells, 0), dirty(cells, 0);
    std::vector<float> age(cells, 0.0f), lifetime(cells, 1.0e9f);
    std::vector<std::string> tag(cells), applied(cells);
    std::vector<int> energizers;
    for (int place = 0; place < static_cast<int>(cells); ++place) {
        const testsupport::RoutePlace& p = counter.at(counter.columnOf(place), counter.rowOf(place));
        sides[static_cast<size_t>(place)] = p.sides;
        ranks[static_cast<size_t>(place)] = p.rank;
        if (!p.colour.empty()) {
            energizers.push_back(place);
        }
    }
    const bool changed = state.range(0) != 0;
    long long found = 0;
    const auto quietPass = [&] {
        for (size_t p = 0; p < cells; ++p) {
            if (tooltip[p] == 0 || spawning[p]) {
                continue;
            }
            // Subtracting a bool lowers the count by one only while it is positive, so it stops at
            // 0 without a branch.
            settle[p] -= settle[p] > 0;
            clashShown[p] = clash[p];
            age[p] += kFrame;
            if (age[p] >= lifetime[p]) {
                age[p] = 0.0f;
            }
            pending[p] = pending[p] && !active[p];
            relink[p] -= relink[p] > 0 && active[p];
            for (int side = 0; side < 6; ++side) {
                if (sides[p] >> side & 1u) {
                    const bool clashing = ranks[p] != 0 && ranks[p] != 1 && idle[p];
                    clash[p] = static_cast<uint8_t>(clash[p] | clashing);
                }
            }
            // found gathers a value from every pass so the compiler cannot drop the work; the same
            // holds for the route counts below.
            found += idle[p] && !below[p];
        }
        for (size_t p = 0; p < cells; ++p) {
            if (tag[p] != applied[p]) {
                applied[p] = tag[p];
                dirty[p] = 1;
            }
        }
    };
    for (auto _ : state) {
        quietPass();
        if (changed) {
            // A changed frame makes two passes, each counting from every energizer with limits of
            // 1 and 1 before a quiet pass, and then counts once more with CEnergyCell's search
            // limits.
            for (int pass = 0; pass < 2; ++pass) {
                for (const int e : energizers) {
                    found += counter.countFrom(counter.columnOf(e), counter.rowOf(e), 1, 1);
                }
                quietPass();
            }
            for (const int e : energizers) {
                found += counter.countFrom(counter.columnOf(e), counter.rowOf(e), CEnergyCell::kMaxSearchVisits,
                                           CEnergyCell::kMaxSearchRoutes);
            }
        }
        benchmark::DoNotOptimize(age.data());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BoardSettle_FlatArray)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- one energy refresh

void Energize_Ours(benchmark::State& state) {
    PlayedBoard played(settleBoard());
    for (auto _ : state) {
        // Each iteration refreshes the energy of the same settled, unchanged board.
        played.driver.refreshEnergy();
    }
    state.SetLabel(std::to_string(played.driver.energyCells.size()) + " energizers");
}
BENCHMARK(Energize_Ours)->Unit(benchmark::kMicrosecond);

// A breadth-first flood over the mutual links of the snapshot from every energizer, up to its rank, one bitmask
// of reached places each.
void Energize_BitmaskFlood(benchmark::State& state) {
    PlayedBoard played(settleBoard());
    testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*played.driver.getBoard());
    const int places = kColumns * kRows;
    // Six slots per place, one for each side, holding the linked place's index or -1.
    std::vector<int> links(static_cast<size_t>(places * 6), -1);
    std::vector<int> energizers;
    for (int place = 0; place < places; ++place) {
        const testsupport::RoutePlace& p = counter.at(counter.columnOf(place), counter.rowOf(place));
        if (!p.colour.empty()) {
            energizers.push_back(place);
        }
        const int c = counter.columnOf(place);
        const int r = counter.rowOf(place);
        const int t = c % 2 != 0 ? r - 1 : r;
        const int next[6][2] = {{c, r + 1}, {c + 1, t + 1}, {c + 1, t}, {c, r - 1}, {c - 1, t}, {c - 1, t + 1}};
        for (int side = 0; side < 6; ++side) {
            const int nc = next[side][0];
            const int nr = next[side][1];
            if (nc < 0 || nc >= kColumns || nr < 0 || nr >= kRows) {
                continue;
            }
            const testsupport::RoutePlace& n = counter.at(nc, nr);
            // A link exists only where both places open toward each other and both are active, as
            // side 1 of place 10 meets side 4 of place 17.
            if ((p.sides >> side & 1u) && (n.sides >> ((side + 3) % 6) & 1u) && p.active && n.active) {
                links[static_cast<size_t>(place * 6 + side)] = counter.index(nc, nr);
            }
        }
    }
    uint64_t reached = 0;
    for (auto _ : state) {
        for (const int start : energizers) {
            // The start is marked before the flood, and every place is marked as it is queued, so
            // no place is queued twice and the 63 places fit the queue of 64.
            uint64_t seen = uint64_t{1} << start;
            int queue[64];
            int head = 0;
            int tail = 0;
            queue[tail++] = start;
            while (head < tail) {
                const int place = queue[head++];
                for (int side = 0; side < 6; ++side) {
                    const int next = links[static_cast<size_t>(place * 6 + side)];
                    if (next >= 0 && !(seen >> next & 1u) &&
                        counter.at(counter.columnOf(next), counter.rowOf(next)).rank <= 1) {
                        seen |= uint64_t{1} << next;
                        queue[tail++] = next;
                    }
                }
            }
            // The union of every energizer's reached places is kept so the flood cannot be
            // dropped.
            reached |= seen;
        }
        benchmark::DoNotOptimize(reached);
    }
}
BENCHMARK(Energize_BitmaskFlood)->Unit(benchmark::kMicrosecond);

// ---- the completed-path search

struct SearchSet {
    // The boards stay alive here because the searches point at energy cells inside their drivers.
    std::vector<std::unique_ptr<PlayedBoard>> boards;
    // Each energy cell of each board with the board's snapshot.
    std::vector<std::pair<IEnergyCell*, engine::Vector2<int>>> searches;
    std::vector<testsupport::RouteCounter> counters;
    // For each search, the index of its board's snapshot in counters.
    std::vector<size_t> counterOf;

    SearchSet() {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            // Eight seeded boards, each with three tracks and one noise side.
            boards.push_back(std::make_unique<PlayedBoard>(randomBoard(seed, 3, 1)));
            counters.push_back(testsupport::RouteCounter::snapshot(*boards.back()->driver.getBoard()));
            for (IEnergyCell* energy : boards.back()->driver.energyCells) {
                // The host's grid position is where the bitmask counter starts for the same energy
                // cell.
                IPot* const pot = dynamic_cast<CEnergyCell*>(energy)->getHost();
                searches.emplace_back(energy, *pot->getGridPosition());
                counterOf.push_back(counters.size() - 1);
            }
        }
    }
};

void RouteSearch_Ours(benchmark::State& state) {
    // The static set is built once and kept across the repeated calls the benchmark library makes
    // to this function.
    static SearchSet set;
    size_t next = 0;
    long long routes = 0;
    for (auto _ : state) {
        set.searches[next].first->findCompletedPaths();
        // The searches run in turn over every energy cell of all eight boards.
        next = (next + 1) % set.searches.size();
    }
    // Routes pile up in the drivers while timing runs; they are counted and cleared only
    // afterwards.
    for (const auto& board : set.boards) {
        routes += static_cast<long long>(board->driver.routes.size());
        board->driver.routes.clear();
    }
    state.SetLabel(std::to_string(set.searches.size()) + " energy cells on 8 boards");
    benchmark::DoNotOptimize(routes);
}
BENCHMARK(RouteSearch_Ours)->Unit(benchmark::kMicrosecond);

void RouteSearch_BitmaskCounter(benchmark::State& state) {
    // A set of its own, built from the same seeds as the one in RouteSearch_Ours.
    static SearchSet set;
    size_t next = 0;
    long long routes = 0;
    for (auto _ : state) {
        const auto& [energy, at] = set.searches[next];
        // Counts from the same cell on its board's snapshot, with CEnergyCell's visit and route
        // limits.
        routes += set.counters[set.counterOf[next]].countFrom(at.x, at.y, CEnergyCell::kMaxSearchVisits,
                                                              CEnergyCell::kMaxSearchRoutes);
        next = (next + 1) % set.searches.size();
    }
    benchmark::DoNotOptimize(routes);
}
BENCHMARK(RouteSearch_BitmaskCounter)->Unit(benchmark::kMicrosecond);

void RouteSearchWorst_Ours(benchmark::State& state) {
    PlayedBoard played(sixSidedBoard());
    // The first energy cell the driver lists, one of the two corners.
    IEnergyCell* const corner = played.driver.energyCells.front();
    for (auto _ : state) {
        corner->findCompletedPaths();
        played.driver.routes.clear();
    }
    auto* const cell = dynamic_cast<CEnergyCell*>(corner);
    // The label tells whether the last search stopped at its limit or finished, and after how many
    // visits.
    state.SetLabel(std::string(cell->lastSearchStopped() ? "stopped" : "finished") + " after " +
                   std::to_string(cell->lastSearchVisits()) + " visits");
}
BENCHMARK(RouteSearchWorst_Ours)->Unit(benchmark::kMicrosecond);

void RouteSearchWorst_BitmaskCounter(benchmark::State& state) {
    PlayedBoard played(sixSidedBoard());
    const testsupport::RouteCounter counter = testsupport::RouteCounter::snapshot(*played.driver.getBoard());
    long long routes = 0;
    for (auto _ : state) {
        // The count starts from the corner at column 0, row 0.
        routes += counter.countFrom(0, 0, CEnergyCell::kMaxSearchVisits, CEnergyCell::kMaxSearchRoutes);
    }
    benchmark::DoNotOptimize(routes);
}
BENCHMARK(RouteSearchWorst_BitmaskCounter)->Unit(benchmark::kMicrosecond);

} // namespace
