// The board built from records read through the data system, on the fake level: the point-to-pot mapping and its
// boundaries, neighbour wiring against the pots' own positions, the update order, first cells, hover, pools, path
// ids and the data errors of a malformed layout.
#include "game/board/Gameboard.h"

#include "data/DataAccess.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/Container.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/IPot.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Five columns of four pots, 40 by 50, and a few pools.
const char* const kBoards =
    "<board name='grid'><potprops size='40,50'/>"
    "<pathidpool name='bends' class='bendy'/><cellspawningpool name='main' class='mainpool'/>"
    "<layout><vspanclass name='col'><pot repeat='4'/></vspanclass>"
    "<vspan class='col' pos='0,0'/><vspan class='col' pos='1,0'/><vspan class='col' pos='2,0'/>"
    "<vspan class='col' pos='3,0'/><vspan class='col' pos='4,0'/></layout></board>"
    "<pathidpoolclass name='bendy'><item pathid='01' rotation='2'/></pathidpoolclass>"
    "<cellspawningpoolclass name='mainpool'><item cellclass='Normal' pathid='bends'/></cellspawningpoolclass>"
    // The same grid three columns left and a row down: the odd columns -3 and -1 sit half a cell lower too.
    "<board name='west'><potprops size='40,50'/>"
    "<layout><vspanclass name='col'><pot repeat='4'/></vspanclass>"
    "<vspan class='col' pos='-3,-1'/><vspan class='col' pos='-2,-1'/><vspan class='col' pos='-1,-1'/>"
    "<vspan class='col' pos='0,-1'/><vspan class='col' pos='1,-1'/></layout></board>";

// Each test starts from the grid and west records pushed as the current data set with the board
// factories registered; a test that needs more records reads them through build or readItems
// before it instantiates a board.
class GameboardTest : public datatest::RecordFileTest {
protected:
    GameboardTest() {
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        // readItems answers with the text of the data errors it met, so an empty string means the
        // boards and pools read cleanly.
        EXPECT_EQ(readItems(kBoards, "boards.xml"), "");
        // The data set is pushed before any instantiate call, so the boards and pool classes read
        // above can be found by name.
        DataAccess::instance()->pushDataSet(set.get(), "");
        registerBoardFactories();
    }
    ~GameboardTest() override {
        // The board is released first, while the data set it was built from is still pushed, and
        // only then is the data access reset.
        board = nullptr;
        DataAccess::resetInstance();
    }

    // Reads the extra board items and builds the named board on the fake level.
    Gameboard* build(const std::string& name, const std::string& items = std::string()) {
        // Each extra set of items is read under a new file name (more1.xml, more2.xml and so on),
        // so two reads in one test never share a name.
        if (!items.empty()) {
            EXPECT_EQ(readItems(items, "more" + std::to_string(++files) + ".xml"), "");
        }
        // instantiate can answer null; init runs only on a board that was made, and without a
        // level record, so pools and path-id pools come from the board's own record alone.
        board = instantiate<Gameboard, GameboardClass>(name, nullptr);
        if (board) {
            board->init(&level);
        }
        return board.get();
    }
    // The text of the fatal error that body raises; empty when it raises none.
    template <typename Body>
    static std::string errorOf(Body body) {
        // Only engine::Exception is caught; anything else thrown by the body escapes the test
        // helper.
        try {
            body();
        } catch (const engine::Exception& e) {
            // Only the first line of the message is kept, which drops the location text that
            // follows it.
            return datatest::firstLine(e.what());
        }
        return std::string();
    }
    // Every pot's neighbour in each direction is the pot whose centre lies one step that way, on all three tables.
    void expectNeighboursByPosition();

    testsupport::ErrorCapture errors;
    testsupport::FakeGameAppServices services;
    testsupport::FakeGameLevel level;
    engine::Ref<Gameboard> board;
    int files = 0;
};

// The position of the pot's object, in the board's own coordinates rather than the scene's.
engine::Vector2<float> placeOf(IPot* pot) {
    return pot->asObject()->getPosition();
}

// For both boards a pot sits at x = column × 40 and y = −row × 50, plus 25 in an odd column; pot
// (1, 2) of grid, for example, sits at 40, −100 + 25 = −75, which the last check of the loop reads
// back.
TEST_F(GameboardTest, EveryPotsCentreMapsBackToItAndOddColumnsSitHalfACellLower) {
    for (const char* name : {"grid", "west"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(build(name), nullptr);
        ASSERT_EQ(board->getPots().size(), 20u);
        for (IPot* pot : board->getPots()) {
            const engine::Vector2<int> grid = *pot->getGridPosition();
            const engine::Vector2<float> at = placeOf(pot);
            EXPECT_EQ(at.x, grid.x * 40.0f);
            // In C++ a negative odd column gives a remainder of −1, which is still nonzero, so
            // columns −3 and −1 of west get the half-cell shift as well.
            EXPECT_EQ(at.y, -grid.y * 50.0f + (grid.x % 2 ? 25.0f : 0.0f));
            EXPECT_EQ(board->getPotAt(at), pot) << grid.x << "," << grid.y;
        }
        EXPECT_EQ(*board->getPotAt({40.0f, -75.0f})->getGridPosition(), engine::Vector2<int>(1, 2));
    }
    // Still on west: pot (−1, 0) sits at −40, 0 + 25 = 25.
    EXPECT_EQ(*board->getPotAt({-40.0f, 25.0f})->getGridPosition(), engine::Vector2<int>(-1, 0));
    // Pot (−3, −1) sits at −120, 50 + 25 = 75; y = 100 is its upper half-cell edge and still
    // belongs to it, while 100.01 would fall in row −2, which west does not have.
    EXPECT_EQ(*board->getPotAt({-120.0f, 100.0f})->getGridPosition(), engine::Vector2<int>(-3, -1));
    EXPECT_EQ(board->getPotAt({-120.0f, 100.01f}), nullptr);
}

// Offsets from a pot's centre, for an even and an odd column: where each lands.
TEST_F(GameboardTest, HalfCellBoundariesBelongToTheRowAboveAndTheColumnRight) {
    ASSERT_NE(build("grid"), nullptr);
    const struct {
        int column;
        int row;
        float dx;
        float dy;
        int toColumn;
        int toRow;
    } cases[] = {
        {0, 0, 0.0f, 25.0f, 0, 0},   {0, 0, 0.0f, 25.01f, 0, -1}, {0, 1, 0.0f, -25.0f, 0, 2},
        {0, 1, 0.0f, -24.99f, 0, 1}, {1, 0, 0.0f, 25.0f, 1, 0},   {1, 0, 0.0f, 25.01f, 1, -1},
        {1, 2, 0.0f, -25.0f, 1, 3},  {1, 2, 0.0f, -24.99f, 1, 2}, {2, 1, 19.99f, 0.0f, 2, 1},
        {2, 1, 20.0f, 0.0f, 3, 2},   {2, 1, -20.0f, 0.0f, 2, 1},  {0, 0, -20.01f, 0.0f, -1, 0},
    };
    for (const auto& c : cases) {
        const engine::Vector2<float> at = placeOf(board->getPot(c.column, c.row));
        IPot* const found = board->getPotAt({at.x + c.dx, at.y + c.dy});
        EXPECT_EQ(found, board->getPot(c.toColumn, c.toRow))
            << c.column << "," << c.row << " + " << c.dx << "," << c.dy;
    }
    // NaN, infinite and extreme points must map to no pot rather than to some place computed from
    // them.
    const float huge = std::numeric_limits<float>::max();
    for (const engine::Vector2<float> odd : {engine::Vector2<float>(std::nanf(""), 0.0f),
                                             engine::Vector2<float>(0.0f, std::numeric_limits<float>::infinity()),
                                             engine::Vector2<float>(huge, 0.0f), engine::Vector2<float>(0.0f, -huge)}) {
        EXPECT_EQ(board->getPotAt(odd), nullptr);
    }
    // Once the board's scale is zero, even its origin maps to no pot.
    board->setScale(0.0f);
    EXPECT_EQ(board->getPotAt({0.0f, 0.0f}), nullptr);
}

// The direction between two neighbouring pots follows from their centres alone.
TEST_F(GameboardTest, NeighboursAreWiredInAllSixDirectionsUpToTheEdges) {
    for (const char* name : {"grid", "west"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(build(name), nullptr);
        expectNeighboursByPosition();
    }
}

void GameboardTest::expectNeighboursByPosition() {
    // Positions are whole multiples of the pot size, so exact float comparison is enough;
    // direction 0 is straight up (dy −50) and the others go round clockwise. Any pair not one step
    // apart, the pot with itself included, gives −1.
    const auto directionBetween = [](IPot* a, IPot* b) {
        const engine::Vector2<float> pa = placeOf(a);
        const engine::Vector2<float> pb = placeOf(b);
        const float dx = pb.x - pa.x;
        const float dy = pb.y - pa.y;
        const std::pair<float, float> steps[6] = {{0, -50}, {40, -25}, {40, 25}, {0, 50}, {-40, 25}, {-40, -25}};
        for (int d = 0; d < 6; ++d) {
            if (dx == steps[d].first && dy == steps[d].second) {
                return d;
            }
        }
        return -1;
    };
    int links = 0;
    for (IPot* a : board->getPots()) {
        for (int d = 0; d < 6; ++d) {
            IPot* expected = nullptr;
            // Pot positions are distinct, so at most one pot can match a direction; none means the
            // pot is at an edge in that direction.
            for (IPot* b : board->getPots()) {
                if (directionBetween(a, b) == d) {
                    expected = b;
                }
            }
            EXPECT_EQ(a->getNeighbour(Direction::fromIndex(d)), expected)
                << a->getGridPosition()->x << "," << a->getGridPosition()->y << " side " << d;
            // With no blocked pots on these boards, all three neighbour tables must agree with the
            // plain one.
            EXPECT_EQ(a->getNeighbour2(Direction::fromIndex(d)), expected);
            EXPECT_EQ(a->getNeighbour3(Direction::fromIndex(d)), expected);
            links += expected ? 1 : 0;
        }
    }
    // 5 x 4 places: 15 vertical pairs and 28 diagonal ones, each seen from both ends.
    EXPECT_EQ(links, 2 * (15 + 28));
}

// Pot (0, 1) is solid. The second table stops at it, while the third steps over it to the pot
// beyond, both ways. The top pot has nothing above it in any table.
TEST_F(GameboardTest, ABlockedPotStopsTheFallLinkButNotTheOpenOne) {
    ASSERT_NE(build("column", "<board name='column'><layout><pot pos='0,0'/><pot pos='0,1' solid='true'/>"
                              "<pot pos='0,2'/></layout></board>"),
              nullptr);
    IPot* const lower = board->getPot(0, 0);
    IPot* const upper = board->getPot(0, 2);
    EXPECT_EQ(lower->getNeighbour2(Direction::fromIndex(0)), nullptr);
    EXPECT_EQ(lower->getNeighbour3(Direction::fromIndex(0)), upper);
    EXPECT_EQ(upper->getNeighbour3(Direction::fromIndex(3)), lower);
    EXPECT_EQ(upper->getNeighbour(Direction::fromIndex(0)), nullptr);
}

// The board builds the grid its record reads (the reading datadump draws too): the earlier pot is never made, so the
// level hears of the later one only.
TEST_F(GameboardTest, ALaterPotOnTheSamePlaceReplacesTheEarlierOne) {
    ASSERT_NE(build("twice", "<board name='twice'><layout><pot pos='0,0'/><pot pos='1,0'/>"
                             "<pot pos='0,0' solid='true'/></layout></board>"),
              nullptr);
    // The solid pot at 0, 0 replaces the first record before any pot is made, so the level is told
    // of two pots, none forgotten, and the pot left at 0, 0 is the blocked one.
    EXPECT_EQ(level.forgottenPots.size(), 0u);
    EXPECT_EQ(level.pots.size(), 2u);
    EXPECT_TRUE(board->getPot(0, 0)->isBlocked());
    EXPECT_EQ(board->getPots().size(), 2u);
}

// First cells in the board's pot order, each told it starts the board before it is placed; every frame the pots
// update row by row and then refresh their views in the same order.
TEST_F(GameboardTest, PotsUpdateRowByRowAndTheFirstCellsStartTheBoard) {
    std::vector<std::pair<int, int>> updated;
    std::vector<std::pair<int, int>> refreshed;
    std::vector<engine::Ref<testsupport::FakePotCell>> cells;
    // Each fake cell records its host's grid place on every update and view refresh, so the order
    // of the two passes can be compared.
    level.cellMaker = [&](const testsupport::FakeGameLevel::CellRequest&) -> IGameCell* {
        auto* const cell = new testsupport::FakePotCell();
        cell->onUpdated = [cell, &updated](float) {
            updated.emplace_back(cell->host->getGridPosition()->x, cell->host->getGridPosition()->y);
        };
        cell->onRefreshed = [cell, &refreshed] {
            refreshed.emplace_back(cell->host->getGridPosition()->x, cell->host->getGridPosition()->y);
        };
        cells.emplace_back(cell);
        return cell;
    };
    ASSERT_NE(build("grid"), nullptr);
    ASSERT_EQ(cells.size(), 20u);
    for (const auto& cell : cells) {
        // The level is told that a cell starts the board before the cell is given its host pot.
        ASSERT_GE(cell->calls.size(), 2u);
        EXPECT_EQ(cell->calls[0], "placedAtStart");
        EXPECT_EQ(cell->calls[1], "setHost");
    }
    board->update(0.01f);
    ASSERT_EQ(updated.size(), 20u);
    for (size_t i = 0; i < updated.size(); ++i) {
        // Row by row: call i is column i % 5 of row i / 5, so call 6, for example, is pot (1, 1).
        EXPECT_EQ(updated[i], std::make_pair(static_cast<int>(i % 5), static_cast<int>(i / 5)));
    }
    EXPECT_EQ(refreshed, updated);
    // One frame brings each cell exactly one attach, update and refresh after its placement calls.
    const std::vector<std::string> expectedFirst{"placedAtStart", "setHost", "attach", "updated", "refreshView"};
    EXPECT_EQ(cells[0]->calls, expectedFirst);
}

TEST_F(GameboardTest, HoverEntersOncePerPotAndLeavesOffTheGrid) {
    std::vector<engine::Ref<testsupport::FakePotCell>> cells;
    level.cellMaker = [&](const testsupport::FakeGameLevel::CellRequest&) -> IGameCell* {
        cells.emplace_back(new testsupport::FakePotCell());
        return cells.back().get();
    };
    ASSERT_NE(build("grid"), nullptr);
    auto* const first = dynamic_cast<testsupport::FakePotCell*>(board->getPot(0, 0)->getContents());
    auto* const second = dynamic_cast<testsupport::FakePotCell*>(board->getPot(1, 0)->getContents());
    for (auto* cell : {first, second}) {
        cell->calls.clear();
    }
    // 0, 0 enters pot (0, 0) and 1, 1 stays inside it without a second enter. 40, 25 is the centre
    // of odd-column pot (1, 0), so the first pot is left and the second entered. −500, 0 is off
    // the grid, so the second is left, and −600, 0 changes nothing.
    board->updateHover({0.0f, 0.0f});
    board->updateHover({1.0f, 1.0f});
    board->updateHover({40.0f, 25.0f});
    board->updateHover({-500.0f, 0.0f});
    board->updateHover({-600.0f, 0.0f});
    EXPECT_EQ(first->calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(second->calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(board->getHoveredPot(), nullptr);
}

TEST_F(GameboardTest, PathIdsComeFromPoolsOrAreLiteralAndAnythingElseIsFatal) {
    ASSERT_NE(build("grid"), nullptr);
    // Digits are taken literally and an empty id stays empty.
    EXPECT_EQ(board->makePathId("024").getDigits(), "024");
    EXPECT_EQ(board->makePathId("").getDigits(), "");
    // A pool name draws from its pool: bendy's only item is 01 turned by 2, which gives 0 + 2 and
    // 1 + 2, that is 23.
    EXPECT_EQ(board->makePathId("bends").getDigits(), "23");
    // A name that is neither a pool nor an accepted literal raises a fatal error quoting the text.
    for (const char* bad : {"default", "036", "11", "invalid"}) {
        EXPECT_EQ(errorOf([&] { board->makePathId(bad); }), "Could not make path \"" + std::string(bad) + "\"") << bad;
    }
}

// Pools the board's record does not name are looked for in the level's record.
TEST_F(GameboardTest, SpawningPoolsAreMadeOnceFromTheBoardsOrTheLevelsRecordAndKnowTheLevel) {
    ASSERT_EQ(readItems("<gamelevel name='lvl'><cellspawningpool name='extra' class='mainpool'/>"
                        "<pathidpool name='turns' class='bendy'/></gamelevel>",
                        "level.xml"),
              "");
    auto* const levelClass = dynamic_cast<GameLevelClass*>(set->findItem("gamelevelclass / lvl"));
    ASSERT_NE(levelClass, nullptr);
    board = instantiate<Gameboard, GameboardClass>("grid", nullptr);
    // Given the level record, the board can also find pools that only the level names.
    board->init(&level, levelClass);
    CellSpawningPool* const main = board->findSpawningPool("main");
    ASSERT_NE(main, nullptr);
    // A second lookup finds the pool already made instead of making another.
    EXPECT_EQ(board->findSpawningPool("main"), main);
    EXPECT_EQ(main->getLevel(), &level);
    EXPECT_NE(board->findSpawningPool("extra"), nullptr);
    EXPECT_EQ(board->findSpawningPool("nowhere"), nullptr);
    // The level's path-id pool uses the same bendy class, so it gives 23 as well.
    EXPECT_EQ(board->makePathId("turns").getDigits(), "23");
    CellSpawningPool* const made = board->findOrCreateSpawningPool("fresh", "mainpool");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLevel(), &level);
    // Asking again for a pool that was created returns the same one.
    EXPECT_EQ(board->findOrCreateSpawningPool("fresh", "mainpool"), made);
}

// The developer's overlay of the spawning pools: one text per pool, in the pools' name order, wherever it sits in
// the level's screen; it names the pool and its class and shows only while debug view A is on.
TEST_F(GameboardTest, TheSpawningPoolOverlayNamesEachPoolAndShowsWithDebugViewA) {
    ASSERT_EQ(readItems("<gamelevel name='lvl'><cellspawningpool name='extra' class='sidepool'/></gamelevel>"
                        "<cellspawningpoolclass name='sidepool'><item cellclass='Normal' pathid='bends'/>"
                        "</cellspawningpoolclass>",
                        "level.xml"),
              "");
    // One text sits at the top of the screen and the other inside a group; the board finds both by
    // name wherever they are.
    engine.addFile("layouts/level.xml", "<screen><text name='dbgspawningpools0' font='none' string=''/>"
                                        "<group name='debug'><text name='dbgspawningpools1' font='none' string=''/>"
                                        "</group></screen>");
    const engine::Ref<GenericScreen> screen(new GenericScreen("layouts/level.xml", nullptr));
    TextItem* const first = screen->getTextItem("dbgspawningpools0", false);
    TextItem* const second = screen->getTextItem("dbgspawningpools1", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    level.screen = screen.get();
    board = instantiate<Gameboard, GameboardClass>("grid", nullptr);
    board->init(&level, dynamic_cast<GameLevelClass*>(set->findItem("gamelevelclass / lvl")));
    ASSERT_NE(board->findSpawningPool("main"), nullptr);
    ASSERT_NE(board->findSpawningPool("extra"), nullptr);
    // Text 0 gets the pool first in name order, extra before main; each reads its instance and
    // class names.
    EXPECT_EQ(first->getString(), "instance: \"extra\"  class: \"sidepool\"");
    EXPECT_EQ(second->getString(), "instance: \"main\"  class: \"mainpool\"");

    const auto shown = [&] {
        return std::vector<bool>{(first->suppressedFlags & engine::kFlagVisible) == 0,
                                 (second->suppressedFlags & engine::kFlagVisible) == 0};
    };
    // Hidden until Ctrl+6 in debug mode shows both texts, and a second press hides them again.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    services.debugMode = true;
    services.ctrl = true;
    board->onDebugKey('6');
    EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
    board->onDebugKey('6');
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    // The board is released while the screen is still alive and still set on the level.
    board = nullptr;
    level.screen = nullptr;
}

// A pot record with no position is placed at −500, −500. The span of 40 pots starting at row 40
// would reach row 79, past the grid's 64 rows.
TEST_F(GameboardTest, MalformedLayoutsAreDataErrorsNamingTheBoardAndThePlace) {
    const struct {
        const char* items;
        const char* error;
    } cases[] = {
        {"<board name='empty'/>", "BOARD \"empty\" HAS NO POTS: ITS LAYOUT HOLDS NO POT AND NO SPAN"},
        {"<board name='empty'><layout><pot pos='0,0'/><pot pos='1,1'/><pot/></layout></board>",
         "BOARD \"empty\": THE POT AT -500, -500 LIES OUTSIDE A GRID OF 64 BY 64 PLACES"},
        {"<board name='empty'><layout><vspanclass name='c'><pot repeat='40'/></vspanclass>"
         "<vspan class='c' pos='2,0'/><vspan class='c' pos='3,0'/><vspan class='c' pos='4,40'/></layout></board>",
         "BOARD \"empty\": THE SPAN AT 4, 40 LIES OUTSIDE A GRID OF 64 BY 64 PLACES"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { build("empty", c.items); }), c.error) << c.items;
    }
}

// Found only once the board is built, so the text names the level the board belongs to and the file it was read from.
TEST_F(GameboardTest, GridErrorsNameTheLevelAndTheFile) {
    // The record reads without error; the bad pot is only found when init builds the grid.
    EXPECT_EQ(readItems("<board name='leveldefault'><layout><pot pos='0,0'/><pot/></layout></board>", "meadow.xml"),
              "");
    GameLevelClass meadow;
    meadow.name = "meadow";
    std::string error;
    try {
        board = instantiate<Gameboard, GameboardClass>("leveldefault", nullptr);
        ASSERT_NE(board, nullptr);
        // The level record here is just a named class, enough for the error text to name the
        // level.
        board->init(&level, &meadow);
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    // The message is cut just before its error-location part; what remains must name the board,
    // the level and the file.
    EXPECT_EQ(error.substr(0, error.find("\nERROR LOCATION")),
              "BOARD \"leveldefault\" OF LEVEL \"meadow\": THE POT AT -500, -500 LIES OUTSIDE A GRID OF 64 BY 64 "
              "PLACES\nXML File: meadow.xml");
}

// Ctrl and a digit in debug mode, without Shift: 1 to 5 toggle the board's containers, 6 and 7 the pots' labels.
TEST_F(GameboardTest, DebugKeysActOnlyInDebugModeWithCtrlAndWithoutShift) {
    ASSERT_NE(build("grid"), nullptr);
    engine::Container* const cells = board->getCellContainer();
    // Digit 2 toggles the cell container, so the test watches that container's visible flag.
    const auto hidden = [cells] { return (cells->suppressedFlags & engine::kFlagVisible) != 0; };
    const struct {
        bool debug;
        bool ctrl;
        bool shift;
        bool toggles;
    } cases[] = {
        {true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false}};
    // Only the first case (debug mode and Ctrl without Shift) flips the flag; each case is
    // compared against the state the previous one left.
    for (const auto& c : cases) {
        services.debugMode = c.debug;
        services.ctrl = c.ctrl;
        services.shift = c.shift;
        const bool before = hidden();
        board->onDebugKey('2');
        EXPECT_EQ(hidden() != before, c.toggles);
        board->onDebugKey('9');
    }
}

// The middle pot stands in the column that is half the column count, counted from column 0 and not from the grid's
// lowest column, and two rows above the lowest row; where no pot stands there, there is none.
TEST_F(GameboardTest, TheMiddlePotsColumnIsHalfTheColumnCount) {
    // shifted covers columns 3 to 5 from row 1 and wide covers columns −1 to 5, both four rows
    // high.
    EXPECT_EQ(readItems("<board name='shifted'><layout><vspanclass name='col'><pot repeat='4'/></vspanclass>"
                        "<vspan class='col' pos='3,1'/><vspan class='col' pos='4,1'/><vspan class='col' pos='5,1'/>"
                        "</layout></board>"
                        "<board name='wide'><layout><vspanclass name='col'><pot repeat='4'/></vspanclass>"
                        "<vspan class='col' pos='-1,0'/><vspan class='col' pos='0,0'/><vspan class='col' pos='1,0'/>"
                        "<vspan class='col' pos='2,0'/><vspan class='col' pos='3,0'/><vspan class='col' pos='4,0'/>"
                        "<vspan class='col' pos='5,0'/></layout></board>",
                        "middles.xml"),
              "");
    const struct {
        const char* board;
        bool found;
        int column;
        int row;
    } cases[] = {
        {"grid", true, 2, 2},
        {"wide", true, 3, 2},
        {"west", false, 0, 0},
        {"shifted", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        ASSERT_NE(build(c.board), nullptr);
        IPot* const middle = c.found ? board->getPot(c.column, c.row) : nullptr;
        ASSERT_EQ(middle != nullptr, c.found);
        // With no middle pot the value is null and the position falls back to 0, 0.
        EXPECT_EQ(board->getMidPotValue(), middle ? middle->asObject() : nullptr);
        const engine::Vector2<float> expected =
            middle ? middle->asObject()->getScenePosition() : engine::Vector2<float>(0.0f, 0.0f);
        EXPECT_EQ(board->getMidPotPosition(), expected);
    }
}

} // namespace
