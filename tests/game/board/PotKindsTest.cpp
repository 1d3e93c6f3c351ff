// The pot kinds and the pot factory: which kind a description makes, placing, removing and swapping a normal
// pot's cell, its first cell, the debug replacement click, and a side pot's cell and path from its neighbours.
#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "engine/Params.h"
#include "engine/Ref.h"
#include "game/board/CDeadPot.h"
#include "game/board/CNormalPot.h"
#include "game/board/CSidePot.h"
#include "game/board/Gameboard.h"
#include "game/board/PotFactory.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/ThemedImage.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::FakeGameLevel;
using testsupport::FakePotCell;

// Checks which pot kind the factory makes from a pot description and how normal, dead and side
// pots handle their cells on a real Gameboard with a fake level. The fixture wires the board to
// the level and gives the level a cell maker that refuses any class listed in unmade and otherwise
// makes a FakePotCell kept alive in made, so a test sees both the cells asked for and the cells
// produced. Pots come from make(), which attaches them to the board first. The fake cells log the
// calls a pot makes on them, so tests compare call order, layer children and the board's
// emptied-pot bookkeeping.
class PotKindsTest : public testing::Test {
protected:
    PotKindsTest() {
        board->setLevel(&level);
        level.cellMaker = [this](const FakeGameLevel::CellRequest& request) -> IGameCell* {
            // Returning null is how a test stands for a class that makes no cell.
            if (unmade.count(request.cellClass)) {
                return nullptr;
            }
            // The made list holds the reference, so the returned raw pointer stays valid for the
            // test.
            made.emplace_back(new FakePotCell());
            return made.back().get();
        };
    }

    template <typename Pot>
    engine::Ref<Pot> make(const PotClass& potClass) {
        engine::Ref<Pot> pot(new Pot(potClass));
        // The board is where emptied pots are tracked, which several tests check.
        pot->setBoard(board.get());
        return pot;
    }
    // The number of children in the pot's layer containers 0 to 2.
    static std::vector<int> cellLayerChildren(CPotBase& pot) {
        // A hosted cell adds one child to each of these three containers; container 3 holds the
        // dead pot's overlay image instead.
        return {pot.getLayerContainer(0)->getChildCount(), pot.getLayerContainer(1)->getChildCount(),
                pot.getLayerContainer(2)->getChildCount()};
    }

    testsupport::TestEngine engine;
    testsupport::FakeGameAppServices app;
    FakeGameLevel level;
    engine::Ref<Gameboard> board{new Gameboard()};
    // Classes the cell maker refuses.
    std::set<std::string> unmade;
    std::vector<engine::Ref<FakePotCell>> made;
};

struct KindCase {
    const char* what;
    // Raw pot attributes, read into a PotClass as if they came from data.
    std::map<std::string, std::string> attributes;
    // "none", "normal", "dead" or "side".
    const char* kind;
    // Whether the made pot reports itself as blocked.
    bool blocked;
};

class PotFactoryTest : public PotKindsTest, public testing::WithParamInterface<KindCase> {};

TEST_P(PotFactoryTest, PicksTheKind) {
    const KindCase& c = GetParam();
    engine::Params attributes;
    for (const auto& [key, value] : c.attributes) {
        attributes.set(key, value);
    }
    PotClass potClass;
    // Reading the params fills the same PotClass fields the later tests set by hand.
    potClass.read(attributes);
    engine::Ref<IPot> pot(createPot(potClass));
    const std::string kind = c.kind;
    // A null pot means the description makes no pot at all.
    if (kind == "none") {
        EXPECT_EQ(pot.get(), nullptr);
        return;
    }
    ASSERT_NE(pot.get(), nullptr);
    EXPECT_EQ(dynamic_cast<CNormalPot*>(pot.get()) != nullptr, kind == "normal");
    EXPECT_EQ(dynamic_cast<CDeadPot*>(pot.get()) != nullptr, kind == "dead");
    EXPECT_EQ(dynamic_cast<CSidePot*>(pot.get()) != nullptr, kind == "side");
    // Only a normal pot is a host pot, and its asPot gives back the same object.
    EXPECT_EQ(pot->asHostPot() != nullptr, kind == "normal");
    if (IHostPot* const host = pot->asHostPot()) {
        EXPECT_EQ(host->asPot(), pot.get());
    }
    EXPECT_EQ(pot->isSidePot(), kind == "side");
    EXPECT_EQ(pot->isBlocked(), c.blocked);
    // Every pot the factory does make can host.
    EXPECT_TRUE(pot->canHost());
}

// Stay empty alone yields a hole, stay empty with a spawning pool a blocked dead pot, and either
// side-pot attribute wins over stay empty.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PotFactoryTest,
    testing::Values(KindCase{"plain", {}, "normal", false},
                    KindCase{"solid stays a normal pot that blocks", {{"solid", "true"}}, "normal", true},
                    KindCase{"stays empty with nothing to show is a hole", {{"stayempty", "true"}}, "none", false},
                    KindCase{"stays empty and spawns", {{"stayempty", "true"}, {"spawningpoolid", "p"}}, "dead", true},
                    KindCase{"side pot", {{"sidepot", "true"}}, "side", false},
                    KindCase{"a side path id makes a side pot", {{"sidepotpathid", "14"}}, "side", false},
                    KindCase{
                        "side wins over stay empty", {{"sidepot", "true"}, {"stayempty", "true"}}, "side", false}));

class DeadPotOverlayTest : public toolstest::ThemeFixture {};

TEST_F(DeadPotOverlayTest, ShowsItsImageOverTheCell) {
    // An 8 by 8 picture named in a theme gives the overlay image name something to resolve to.
    addPicture("rock.png", 8, 8, 0xff808080u);
    loadTheme(*m_theme, "themes/pots.xml", "<theme><image name=\"rock\" fullPath=\"rock.png\"/></theme>");
    // The fake app is built on the theme so the pot can look the image up.
    testsupport::FakeVelmarisApp app(m_theme.get());
    PotClass potClass;
    potClass.stayEmpty = true;
    potClass.overlayImage = "rock";
    engine::Ref<IPot> pot(createPot(potClass));
    ASSERT_NE(dynamic_cast<CDeadPot*>(pot.get()), nullptr);
    // Container 3 is the overlay layer, above the three cell layers.
    engine::Container* const overlay = dynamic_cast<CPotBase*>(pot.get())->getLayerContainer(3);
    ASSERT_EQ(overlay->getChildCount(), 1);
    auto* const image = dynamic_cast<ThemedImage*>(overlay->getChild(0));
    ASSERT_NE(image, nullptr);
    // The visible flag must not be among the suppressed flags.
    EXPECT_EQ(image->suppressedFlags & engine::kFlagVisible, 0u);
}

TEST_F(PotKindsTest, PlacingAndRemovingKeepTheEmptiedSet) {
    PotClass potClass;
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    // A pot that never held a cell is not counted as emptied.
    EXPECT_FALSE(board->isPotEmpty(pot.get()));
    pot->removeContents();
    EXPECT_TRUE(board->isPotEmpty(pot.get()));
    // Setting null keeps the pot empty but takes it out of the board's emptied set.
    pot->setContents(nullptr);
    EXPECT_EQ(pot->getContents(), nullptr);
    EXPECT_FALSE(board->hasEmptiedPots());

    engine::Ref<FakePotCell> cell(new FakePotCell());
    pot->setContents(cell.get());
    // The host is set before attach, so the cell knows its pot when it joins the layers.
    EXPECT_EQ(cell->calls, (std::vector<std::string>{"setHost", "attach"}));
    EXPECT_EQ(cell->host, static_cast<IPot*>(pot.get()));
    EXPECT_EQ(cellLayerChildren(*pot), (std::vector<int>{1, 1, 1}));
    // Each cell layer goes to the pot layer of the same index, shown here for layer 1.
    EXPECT_EQ(pot->getLayerContainer(1)->getChild(0), cell->getLayerObject(1)->getComponent());

    // Placing the same cell again keeps it alive and placed.
    const int32_t count = cell->getRefCount();
    pot->setContents(cell.get());
    EXPECT_EQ(cell->getRefCount(), count);
    EXPECT_EQ(pot->getContents(), cell.get());

    cell->calls.clear();
    pot->removeContents();
    // Removal only detaches and does not condemn.
    EXPECT_EQ(cell->calls, (std::vector<std::string>{"detach"}));
    EXPECT_EQ(pot->getContents(), nullptr);
    EXPECT_EQ(cellLayerChildren(*pot), (std::vector<int>{0, 0, 0}));
    // Only the test's own reference remains, so the pot has released its hold.
    EXPECT_EQ(cell->getRefCount(), 1);
    EXPECT_TRUE(board->isPotEmpty(pot.get()));
}

struct SwitchCase {
    const char* what;
    bool occupied;
    bool refuses;
    // Uses switchContentsFade100000 instead of switchContents with speed 2.5.
    bool fade100000;
    // Whether the incoming cell ends up in the pot.
    bool replaced;
};

class PotSwitchTest : public PotKindsTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(PotSwitchTest, SwapsWithAFade) {
    const SwitchCase& c = GetParam();
    PotClass potClass;
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    engine::Ref<FakePotCell> old(new FakePotCell());
    // A refusing old cell blocks the swap.
    old->refuses = c.refuses;
    if (c.occupied) {
        pot->setContents(old.get());
    }
    old->calls.clear();
    engine::Ref<FakePotCell> incoming(new FakePotCell());
    if (c.fade100000) {
        pot->switchContentsFade100000(incoming.get());
    } else {
        pot->switchContents(incoming.get(), 2.5f);
    }
    // A refused swap leaves both cells untouched.
    if (!c.replaced) {
        EXPECT_EQ(pot->getContents(), old.get());
        EXPECT_TRUE(incoming->calls.empty());
        EXPECT_FALSE(incoming->fadeSwitched);
        EXPECT_EQ(old->condemned, 0);
        EXPECT_TRUE(old->calls.empty());
        return;
    }
    EXPECT_EQ(pot->getContents(), incoming.get());
    EXPECT_EQ(incoming->calls, (std::vector<std::string>{"setHost", "attach"}));
    EXPECT_TRUE(incoming->fadeSwitched);
    // The incoming cell fades from the old one, or from null when the pot was empty.
    EXPECT_EQ(incoming->fadeFrom, c.occupied ? old.get() : nullptr);
    EXPECT_EQ(incoming->fadeSpeed, c.fade100000 ? 100000.0f : 2.5f);
    EXPECT_EQ(old->condemned, c.occupied ? 1 : 0);
    if (c.occupied) {
        // The old cell is detached before it is condemned.
        EXPECT_EQ(old->calls, (std::vector<std::string>{"detach", "condemn"}));
    }
    EXPECT_EQ(cellLayerChildren(*pot), (std::vector<int>{1, 1, 1}));
    // The incoming cell's layers now fill the pot's containers.
    EXPECT_EQ(pot->getLayerContainer(0)->getChild(0), incoming->getLayerObject(0)->getComponent());
    EXPECT_FALSE(board->isPotEmpty(pot.get()));
}

INSTANTIATE_TEST_SUITE_P(Switch, PotSwitchTest,
                         testing::Values(SwitchCase{"replaces and condemns the old cell", true, false, false, true},
                                         SwitchCase{"at once", true, false, true, true},
                                         SwitchCase{"refused by the old cell", true, true, false, false},
                                         SwitchCase{"into an empty pot fades from nothing", false, false, false,
                                                    true}));

TEST_F(PotKindsTest, SwitchOfNothingChangesNothing) {
    PotClass potClass;
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    engine::Ref<FakePotCell> old(new FakePotCell());
    pot->setContents(old.get());
    // A null incoming cell is ignored: the old cell stays and is not condemned.
    pot->switchContents(nullptr, 1.0f);
    EXPECT_EQ(pot->getContents(), old.get());
    EXPECT_EQ(old->condemned, 0);
}

struct InitialCase {
    const char* what;
    const char* sourcePool;
    const char* initialCellClass;
    bool fromPool;
};

class PotInitialCellTest : public PotKindsTest, public testing::WithParamInterface<InitialCase> {};

TEST_P(PotInitialCellTest, ComesFromThePoolOrTheLevel) {
    const InitialCase& c = GetParam();
    PotClass potClass;
    // __default and an empty pool id count as no pool, as the cases below show.
    potClass.sourcePool = c.sourcePool;
    potClass.initialCellClass = c.initialCellClass;
    potClass.initialPathClass = "bent";
    potClass.initialPathId = "03";
    engine::Ref<testsupport::FakeSpawningPool> pool(new testsupport::FakeSpawningPool());
    engine::Ref<FakePotCell> pooled(new FakePotCell());
    // The pool hands out this ready-made cell, so the test can tell it from cells the level makes.
    pool->maker = [&]() -> IGameCell* { return pooled.get(); };
    level.pools["rain"] = pool;
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    // The first cell is returned, not placed, so the pot stays empty.
    IPotContents* const first = pot->spawnInitialCell();
    EXPECT_EQ(pot->getContents(), nullptr);
    // A pool is used only with a real pool id and a normal first cell; it draws once with an empty
    // tag set and the level gets no request.
    if (c.fromPool) {
        EXPECT_EQ(first, pooled.get());
        EXPECT_EQ(level.poolLookups, (std::vector<std::string>{"rain"}));
        ASSERT_EQ(pool->draws.size(), 1u);
        EXPECT_TRUE(pool->draws[0].empty());
        EXPECT_TRUE(level.cellRequests.empty());
        return;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(first, made[0].get());
    EXPECT_TRUE(pool->draws.empty());
    ASSERT_EQ(level.cellRequests.size(), 1u);
    const FakeGameLevel::CellRequest& request = level.cellRequests[0];
    EXPECT_EQ(request.cellClass, c.initialCellClass);
    EXPECT_EQ(request.pathClass, "bent");
    EXPECT_EQ(request.pathId, "03");
    // A level request for the first cell carries the pot's class, path class and id, with both
    // flags false.
    EXPECT_FALSE(request.flag);
    EXPECT_FALSE(request.exact);
}

INSTANTIATE_TEST_SUITE_P(Initial, PotInitialCellTest,
                         testing::Values(InitialCase{"the default pool id never draws", "__default", "normal", false},
                                         InitialCase{"an empty pool id never draws", "", "normal", false},
                                         InitialCase{"a pool with a normal first cell draws", "rain", "normal", true},
                                         InitialCase{"a pool with another first cell uses the level", "rain", "gold",
                                                     false}));

TEST_F(PotKindsTest, InitialCellNoneMadeLeavesThePotEmpty) {
    PotClass potClass;
    // The normal pot's request for its normal first cell is refused, so it returns null.
    unmade.insert("normal");
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    EXPECT_EQ(pot->spawnInitialCell(), nullptr);
    engine::Ref<CDeadPot> dead = make<CDeadPot>(potClass);
    engine::Ref<CSidePot> side = make<CSidePot>(potClass);
    // Dead and side pots return null here without asking the level, which keeps the request count
    // at one.
    EXPECT_EQ(dead->spawnInitialCell(), nullptr);
    EXPECT_EQ(side->spawnInitialCell(), nullptr);
    EXPECT_EQ(level.cellRequests.size(), 1u);
}

struct DebugCase {
    const char* what;
    bool debugMode;
    bool ctrl;
    bool shift;
    int button;
    std::vector<std::string> classes;
    std::set<std::string> unmade;
    // Clicks made in a row on the same pot.
    int clicks;
    // The classes asked of the level, in order, over all the clicks.
    std::vector<std::string> requested;
    // The cell's ordinary clicks.
    std::vector<int> cellClicks;
    // Whether the old cell is condemned and replaced.
    bool replaced;
};

class PotDebugClickTest : public PotKindsTest, public testing::WithParamInterface<DebugCase> {};

TEST_P(PotDebugClickTest, ReplacesTheCell) {
    const DebugCase& c = GetParam();
    // The debug replacement needs debug mode, Ctrl, Shift and button 0 together; any other click
    // goes to the cell.
    app.debugMode = c.debugMode;
    app.ctrl = c.ctrl;
    app.shift = c.shift;
    app.debugCellClasses = c.classes;
    unmade = c.unmade;
    PotClass potClass;
    engine::Ref<CNormalPot> pot = make<CNormalPot>(potClass);
    engine::Ref<FakePotCell> old(new FakePotCell());
    pot->setContents(old.get());
    for (int i = 0; i < c.clicks; ++i) {
        // Each click walks the class list from where the last one stopped, trying each class at
        // most once per click.
        pot->onClick(c.button);
    }
    std::vector<std::string> requested;
    for (const auto& request : level.cellRequests) {
        // Debug requests are exact and use path class normal and id default.
        EXPECT_TRUE(request.exact);
        EXPECT_EQ(request.pathClass, "normal");
        EXPECT_EQ(request.pathId, "default");
        requested.push_back(request.cellClass);
    }
    EXPECT_EQ(requested, c.requested);
    EXPECT_EQ(old->clicks, c.cellClicks);
    EXPECT_EQ(old->condemned, c.replaced ? 1 : 0);
    if (c.replaced) {
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(pot->getContents(), made.back().get());
        // A debug replacement fades at speed 100000.
        EXPECT_EQ(made.back()->fadeSpeed, 100000.0f);
    } else {
        EXPECT_EQ(pot->getContents(), old.get());
    }
}

// In the second row the first click makes a cell from a, so the second click starts at b; in the
// third both are refused, so one click asks for a and b once each and keeps the old cell.
INSTANTIATE_TEST_SUITE_P(
    Debug, PotDebugClickTest,
    testing::Values(
        DebugCase{"the first class that makes a cell", true, true, true, 0, {"a", "b"}, {"a"}, 1, {"a", "b"}, {}, true},
        DebugCase{
            "the index moves on between clicks", true, true, true, 0, {"a", "b", "c"}, {}, 2, {"a", "b"}, {}, true},
        DebugCase{"no class makes a cell: each tried once",
                  true,
                  true,
                  true,
                  0,
                  {"a", "b"},
                  {"a", "b"},
                  1,
                  {"a", "b"},
                  {},
                  false},
        DebugCase{"an empty list ignores the click", true, true, true, 0, {}, {}, 1, {}, {}, false},
        DebugCase{"a right click is the ordinary one", true, true, true, 1, {"a"}, {}, 1, {}, {1}, false},
        DebugCase{"Ctrl alone is the ordinary click", true, true, false, 0, {"a"}, {}, 1, {}, {0}, false},
        DebugCase{"without the debug mode the ordinary click", false, true, true, 0, {"a"}, {}, 1, {}, {0}, false}),
    [](const testing::TestParamInfo<DebugCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(PotKindsTest, DeadAndSidePotsIgnoreClicks) {
    PotClass potClass;
    engine::Ref<CDeadPot> dead = make<CDeadPot>(potClass);
    engine::Ref<CSidePot> side = make<CSidePot>(potClass);
    // Board readiness makes the side pot request its one cell.
    side->onBoardReady();
    ASSERT_EQ(made.size(), 1u);
    app.debugMode = app.ctrl = app.shift = true;
    for (int button : {0, 1}) {
        dead->onClick(button);
        side->onClick(button);
    }
    // Neither pot passes clicks to its cell or starts a debug replacement, even with every debug
    // key held.
    EXPECT_TRUE(made[0]->clicks.empty());
    EXPECT_EQ(level.cellRequests.size(), 1u);
}

// A side pot's neighbours: "normal", "dead" or nothing, by direction.
struct SideCase {
    const char* what;
    const char* given;
    std::map<int, const char*> neighbours;
    // Expected path id of the request.
    const char* pathId;
};

class SidePotPathTest : public PotKindsTest, public testing::WithParamInterface<SideCase> {};

TEST_P(SidePotPathTest, JoinsTheNeighbouringHostPots) {
    const SideCase& c = GetParam();
    PotClass sideClass;
    sideClass.sidePot = true;
    // An empty given id lets the pot build one from its neighbours.
    sideClass.sidePotPathId = c.given;
    PotClass normalClass;
    PotClass deadClass;
    deadClass.stayEmpty = true;
    deadClass.overlayImage = "";
    // Stay empty with a spawning pool makes createPot return a dead pot, as the factory cases
    // show.
    deadClass.spawningPool = "p";
    engine::Ref<CSidePot> side = make<CSidePot>(sideClass);
    std::vector<engine::Ref<IPot>> around;
    // std::map hands out directions in ascending order.
    for (const auto& [direction, kind] : c.neighbours) {
        around.emplace_back(std::string(kind) == "normal" ? createPot(normalClass) : createPot(deadClass));
        side->setNeighbour(Direction::fromIndex(direction), around.back().get());
    }
    side->onBoardReady();
    ASSERT_EQ(level.cellRequests.size(), 1u);
    const FakeGameLevel::CellRequest& request = level.cellRequests[0];
    EXPECT_EQ(request.cellClass, "sidecell");
    EXPECT_EQ(request.pathClass, "normal");
    // The id lists the directions of neighbouring normal pots in ascending order and needs at
    // least two; dead pots are skipped, so normal 0, dead 2 and normal 5 give 05.
    EXPECT_EQ(request.pathId, c.pathId);
    EXPECT_FALSE(request.exact);
    EXPECT_FALSE(request.flag);
}

INSTANTIATE_TEST_SUITE_P(
    SidePath, SidePotPathTest,
    testing::Values(SideCase{"normal pots at 4 and 1", "", {{4, "normal"}, {1, "normal"}}, "14"},
                    SideCase{"one side alone makes no path", "", {{2, "normal"}}, ""},
                    SideCase{"dead pots and holes join nothing", "", {{0, "dead"}, {3, "dead"}}, ""},
                    SideCase{"dead pots are skipped", "", {{0, "normal"}, {2, "dead"}, {5, "normal"}}, "05"},
                    SideCase{"four sides", "", {{5, "normal"}, {0, "normal"}, {3, "normal"}, {2, "normal"}}, "0235"},
                    SideCase{"a given path id wins", "25", {{4, "normal"}, {1, "normal"}}, "25"}));

TEST_F(PotKindsTest, SidePotWithoutItsCellClassStaysEmptyAndTriesAgain) {
    PotClass sideClass;
    sideClass.sidePot = true;
    engine::Ref<CSidePot> side = make<CSidePot>(sideClass);
    unmade.insert("sidecell");
    // The first request fails, and each update then asks again.
    side->onBoardReady();
    side->update(0.1f);
    side->update(0.1f);
    EXPECT_EQ(side->getContents(), nullptr);
    // One request at board readiness and one per update make three.
    EXPECT_EQ(level.cellRequests.size(), 3u);
    // A side pot waiting for its cell is not counted as emptied.
    EXPECT_FALSE(board->hasEmptiedPots());

    unmade.clear();
    side->update(0.1f);
    ASSERT_EQ(made.size(), 1u);
    FakePotCell* const cell = made[0].get();
    EXPECT_EQ(side->getContents(), cell);
    EXPECT_EQ(cell->host, static_cast<IPot*>(side.get()));
    // The new cell is updated in the same tick that places it.
    EXPECT_EQ(cell->calls, (std::vector<std::string>{"setHost", "attach", "updated"}));
    EXPECT_EQ(cellLayerChildren(*side), (std::vector<int>{1, 1, 1}));
    side->update(0.1f);
    // Once filled, an update requests nothing more and updates the cell again.
    EXPECT_EQ(level.cellRequests.size(), 4u);
    EXPECT_EQ(cell->updates.size(), 2u);
    EXPECT_FALSE(board->hasEmptiedPots());
}

} // namespace
