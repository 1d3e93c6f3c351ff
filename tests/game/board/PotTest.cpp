// The pot base: the tooltip machine step by step, clicks and the pause, contents that go away during their own
// update or click, the spawning feed from a source pot, walks, debug labels and what a pot asks of its cell.
#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "game/board/CDeadPot.h"
#include "game/board/CNormalPot.h"
#include "game/board/CPotBase.h"
#include "game/board/Gameboard.h"
#include "game/board/PotWalk.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::FakePotCell;

// Fixture shared by every test here. Members are built in declaration order, so the engine, app
// services and level exist before the board. The board is declared last, so it is destroyed first,
// before the level it was given.
class PotTest : public testing::Test {
protected:
    // Every pot made through normalPot sees this level through its board. The click test builds a
    // second board without a level to check the opposite case.
    PotTest() { board->setLevel(&level); }

    // Pots are created with the fixture's board already set, so tests can update or click them at
    // once.
    engine::Ref<CNormalPot> normalPot(const PotClass& potClass) {
        engine::Ref<CNormalPot> pot(new CNormalPot(potClass));
        pot->setBoard(board.get());
        return pot;
    }
    // The context lives on the stack only while the signal is emitted. This drives whatever the
    // pot subscribed to on the engine, as opposed to calling pot->update directly.
    void emitEngineUpdate(float dt) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        engine.updateSignal.emit(&ctx);
    }

    // The fakes record what the pot asks of the app and the level, such as tooltip requests,
    // refresh counts and busy objects, and the tests assert on those records.
    testsupport::TestEngine engine;
    testsupport::FakeGameAppServices app;
    testsupport::FakeGameLevel level;
    engine::Ref<Gameboard> board{new Gameboard()};
};

// One step of a tooltip script and the tooltip state it must leave.
struct Step {
    // Each action either changes one flag of a fake or calls one entry point of the pot. After
    // every action the script checks the tooltip state.
    enum Action {
        Update,     // the board's update with arg as dt
        EngineTick, // the engine's update signal with arg as dt
        Show,       // the last queued tooltip comes on screen
        Hide,       // the last queued tooltip goes
        Click,      // a click with button arg
        Busy,       // the cell is busy (arg 1) or idle (arg 0)
        Remove,     // the contents are taken out of the pot
        Frenzy,     // the level's click frenzy on (1) or off (0)
        Processor,  // the level's unlock processor active (1) or not (0)
        ObjectSet,  // the level's object set open (1) or not (0)
        Disallow,   // the game manager queues no tooltips
        Rearm,      // the level's middle-pot query
    } action;
    // Its meaning depends on the action: seconds for Update and EngineTick, a button for Click,
    // and 0 or 1 for the flag toggles. Show, Hide, Remove, Disallow and Rearm ignore it.
    float arg;
    // The tooltip state the pot must report right after this step.
    int state;
};

struct TooltipCase {
    // Readable description only; the test names use the case index instead.
    const char* what;
    const char* tooltip;
    float delay;
    // When false the pot stays empty, so a click on its shown tooltip has no cell to pass to.
    bool withCell;
    std::vector<Step> steps;
    // Buttons the cell must have received, in order; {0} means one left click.
    std::vector<int> cellClicks;
    // Number of tooltip requests the app saw. Each one must carry the case's tooltip text.
    size_t tooltipRequests;
    // Expected count for both refreshEnergyCalls and forEachPotCalls, which are checked against
    // the same number.
    int levelRefreshes;
};

class PotTooltipTest : public PotTest, public testing::WithParamInterface<TooltipCase> {};

TEST_P(PotTooltipTest, RunsTheScript) {
    const TooltipCase& c = GetParam();
    PotClass potClass;
    potClass.tooltip = c.tooltip;
    potClass.tooltipDelay = c.delay;
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    engine::Ref<FakePotCell> cell(new FakePotCell());
    if (c.withCell) {
        pot->setContents(cell.get());
    }
    // A pot with tooltip text starts at 0, which the scripts count down from. A pot with empty
    // text starts at 6, the state every script treats as finished.
    EXPECT_EQ(pot->getTooltipState(), c.tooltip[0] ? 0 : 6);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        switch (step.action) {
        case Step::Update:
            pot->update(step.arg);
            break;
        case Step::EngineTick:
            emitEngineUpdate(step.arg);
            break;
        case Step::Show:
            // Acts on the newest queued tooltip, so a script can only Show or Hide after an Update
            // has queued one.
            app.tooltips.back()->show();
            break;
        case Step::Hide:
            app.tooltips.back()->dismiss();
            break;
        case Step::Click:
            pot->onClick(static_cast<int>(step.arg));
            break;
        case Step::Busy:
            // Busy with arg 1 clears idle, and arg 0 sets it, so "busy" is the inverse of the
            // fake's idle flag.
            cell->idle = step.arg == 0.0f;
            break;
        case Step::Remove:
            pot->removeContents();
            break;
        case Step::Frenzy:
            level.clickFrenzy = step.arg != 0.0f;
            break;
        case Step::Processor:
            level.activeProcessor = step.arg != 0.0f;
            break;
        case Step::ObjectSet:
            level.objectSetOpen = step.arg != 0.0f;
            break;
        case Step::Disallow:
            app.tooltipsAllowed = false;
            break;
        case Step::Rearm:
            // Asking for the tooltip focus is what re-arms the machine. In the disallow script the
            // state goes from 6 back to 0 on this step, and the next Update queues a second
            // request.
            EXPECT_EQ(pot->getTooltipFocus(), static_cast<ITooltipFocus*>(pot.get()));
            break;
        }
        // The step index in the message tells which step of the script broke the expected state.
        EXPECT_EQ(pot->getTooltipState(), step.state) << "after step " << i;
    }
    EXPECT_EQ(cell->clicks, c.cellClicks);
    EXPECT_EQ(app.tooltipRequests.size(), c.tooltipRequests);
    for (const std::string& request : app.tooltipRequests) {
        EXPECT_EQ(request, c.tooltip);
    }
    // One refresh happens only when a click on the shown tooltip passes on to the cell and the pot
    // then waits for it. The frenzy path and the click on an empty pot leave the count at 0.
    EXPECT_EQ(level.refreshEnergyCalls, c.levelRefreshes);
    EXPECT_EQ(level.forEachPotCalls, c.levelRefreshes);
    // Whatever happened, the pot ends up holding the level busy no longer.
    EXPECT_TRUE(level.busyObjects.empty());
}

using S = Step;

// The scripts are traced as follows. With delay 0.25 and dt 0.1, three updates (0.3 s) keep state
// 0 and the fourth queues the tooltip (1). Show gives 2, Hide gives 6. An active processor or a
// closed object set holds 0 even across a 1.0 s update. A Click on a shown tooltip goes to 4 until
// the cell is idle and an update or engine tick runs. The names use the index, since gtest names
// may only hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Script, PotTooltipTest,
    testing::Values(
        TooltipCase{"no tooltip text never asks, whatever the delay",
                    "",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 6}, {S::Update, 5.0f, 6}, {S::Click, 0, 6}},
                    {0},
                    0,
                    0},
        TooltipCase{"the delay counts down, then one tooltip is queued",
                    "tip",
                    0.25f,
                    true,
                    {{S::Update, 0.1f, 0},
                     {S::Update, 0.1f, 0},
                     {S::Update, 0.1f, 0},
                     {S::Update, 0.1f, 1},
                     {S::Update, 0.1f, 1},
                     {S::Show, 0, 2},
                     {S::Hide, 0, 6},
                     {S::Update, 0.1f, 6}},
                    {},
                    1,
                    0},
        TooltipCase{"an active processor or a busy level holds the countdown",
                    "tip",
                    0.0f,
                    true,
                    {{S::Processor, 1, 0},
                     {S::Update, 1.0f, 0},
                     {S::Processor, 0, 0},
                     {S::ObjectSet, 0, 0},
                     {S::Update, 1.0f, 0},
                     {S::ObjectSet, 1, 0},
                     {S::Update, 0.1f, 1}},
                    {},
                    1,
                    0},
        TooltipCase{
            "tooltips not allowed end the machine until it is re-armed",
            "tip",
            0.0f,
            true,
            {{S::Disallow, 0, 0}, {S::Update, 0.1f, 6}, {S::Update, 0.1f, 6}, {S::Rearm, 0, 0}, {S::Update, 0.1f, 6}},
            {},
            2,
            0},
        TooltipCase{"a queued tooltip swallows clicks; once it goes they pass",
                    "tip",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 1}, {S::Click, 0, 1}, {S::Click, 1, 1}, {S::Hide, 0, 6}, {S::Click, 1, 6}},
                    {1},
                    1,
                    0},
        TooltipCase{"a click on the shown tooltip gives the cell a left click and waits for it to be idle",
                    "tip",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 1},
                     {S::Show, 0, 2},
                     {S::Busy, 1, 2},
                     {S::Click, 1, 4},
                     {S::Click, 0, 4},
                     {S::Update, 0.1f, 4},
                     {S::Busy, 0, 4},
                     {S::Update, 0.1f, 6},
                     {S::Update, 0.1f, 6}},
                    {0},
                    1,
                    1},
        TooltipCase{"while it waits the engine's update drives the pot, until the cell is idle",
                    "tip",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 1},
                     {S::Show, 0, 2},
                     {S::Busy, 1, 2},
                     {S::Click, 0, 4},
                     {S::EngineTick, 0.1f, 4},
                     {S::Busy, 0, 4},
                     {S::EngineTick, 0.1f, 6},
                     {S::EngineTick, 0.1f, 6}},
                    {0},
                    1,
                    1},
        TooltipCase{"contents removed while it waits count as idle",
                    "tip",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 1},
                     {S::Show, 0, 2},
                     {S::Busy, 1, 2},
                     {S::Click, 0, 4},
                     {S::Remove, 0, 4},
                     {S::Update, 0.1f, 6},
                     {S::EngineTick, 0.1f, 6}},
                    {0},
                    1,
                    1},
        TooltipCase{"in click frenzy the click closes the tooltip and the cell gets a left click next update",
                    "tip",
                    0.0f,
                    true,
                    {{S::Update, 0.1f, 1},
                     {S::Show, 0, 2},
                     {S::Frenzy, 1, 2},
                     {S::Click, 1, 3},
                     {S::Update, 0.1f, 6},
                     {S::Click, 1, 6}},
                    {0, 1},
                    1,
                    0},
        TooltipCase{"a click on the shown tooltip of an empty pot ends the machine",
                    "tip",
                    0.0f,
                    false,
                    {{S::Update, 0.1f, 1}, {S::Show, 0, 2}, {S::Click, 0, 6}, {S::Update, 0.1f, 6}},
                    {},
                    1,
                    0}),
    [](const testing::TestParamInfo<TooltipCase>& info) { return "case" + std::to_string(info.index); });

// The wait after a click on the shown tooltip registers the pot itself, keyed as IPot*, in the
// level's busy set. The tooltip is dismissed only when the update finds the cell idle; the
// dismissal count goes 0 then 1.
TEST_F(PotTest, ClickedCellHoldsTheLevelBusyUntilIdle) {
    PotClass potClass;
    potClass.tooltip = "tip";
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    engine::Ref<FakePotCell> cell(new FakePotCell());
    pot->setContents(cell.get());
    pot->update(0.1f);
    app.tooltips.back()->show();
    cell->idle = false;
    pot->onClick(0);
    EXPECT_EQ(level.busyObjects.count(static_cast<IPot*>(pot.get())), 1u);
    EXPECT_FALSE(level.isObjectSetEmpty());
    EXPECT_EQ(app.tooltips.back()->dismissals, 0);
    cell->idle = true;
    pot->update(0.1f);
    EXPECT_TRUE(level.isObjectSetEmpty());
    EXPECT_EQ(app.tooltips.back()->dismissals, 1);
}

// Checks how a plain click, with no tooltip involved, reaches the contents depending on pause and
// level.
struct ClickCase {
    const char* what;
    bool paused;
    bool withLevel;
    int button;
    std::vector<int> cellClicks;
};

class PotClickTest : public PotTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(PotClickTest, PassesTheButton) {
    const ClickCase& c = GetParam();
    PotClass potClass;
    // This board never gets setLevel, so a pot on it has no level to consult and the click is
    // dropped ("no level ignores").
    engine::Ref<Gameboard> bare(new Gameboard());
    engine::Ref<CNormalPot> pot(new CNormalPot(potClass));
    pot->setBoard(c.withLevel ? board.get() : bare.get());
    engine::Ref<FakePotCell> cell(new FakePotCell());
    pot->setContents(cell.get());
    // The pause flag is read from the app services at click time, so setting it just before the
    // click is enough.
    app.paused = c.paused;
    pot->onClick(c.button);
    EXPECT_EQ(cell->clicks, c.cellClicks);
}

// Both buttons pass through unchanged (0 gives {0}, 1 gives {1}). Pause and a missing level each
// give no click at all.
INSTANTIATE_TEST_SUITE_P(Routing, PotClickTest,
                         testing::Values(ClickCase{"left", false, true, 0, {0}},
                                         ClickCase{"right", false, true, 1, {1}},
                                         ClickCase{"paused game swallows", true, true, 0, {}},
                                         ClickCase{"no level ignores", false, false, 0, {}}));

// A cell whose own update, click or crush takes it out of its pot loses its last reference there.
TEST_F(PotTest, ContentsThatRemoveThemselvesStayAliveUntilTheCallReturns) {
    // Trigger 0 removes from inside update, 1 from inside onClick and 2 from inside crushContents.
    // Each round builds a fresh pot and cell.
    for (int trigger = 0; trigger < 3; ++trigger) {
        SCOPED_TRACE(trigger);
        PotClass potClass;
        engine::Ref<CNormalPot> pot = normalPot(potClass);
        bool destroyed = false;
        // Raw new with no Ref, so the pot's reference is the only one. Removal therefore drops the
        // last reference while the pot's own call into the cell is still running.
        auto* cell = new FakePotCell();
        cell->destroyed = &destroyed;
        CNormalPot* const host = pot.get();
        // The lambdas capture a raw pot pointer, not a Ref, so the cell holds no reference back to
        // its pot.
        cell->onUpdated = [host](float) { host->removeContents(); };
        cell->onClicked = [host](int) { host->removeContents(); };
        cell->onCrushed = [host] { host->removeContents(); };
        pot->setContents(cell);
        // Only the local pointer is cleared. The cell is still owned by the pot until it removes
        // itself.
        cell = nullptr;
        if (trigger == 0) {
            pot->update(0.1f);
        } else if (trigger == 1) {
            pot->onClick(0);
        } else {
            pot->crushContents();
        }
        // By the time the call returns, the cell must be gone, the pot empty and the board must
        // agree that the pot is empty.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(pot->getContents(), nullptr);
        EXPECT_TRUE(board->isPotEmpty(pot.get()));
    }
}

TEST_F(PotTest, InputAndQueriesReachTheContents) {
    PotClass potClass;
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    // With no contents, query 0 answers true, and mouse enter and crush must do nothing.
    EXPECT_TRUE(pot->queryContents(0));
    pot->onMouseEnter();
    pot->crushContents();
    engine::Ref<FakePotCell> cell(new FakePotCell());
    pot->setContents(cell.get());
    // Calls recorded while the cell was being placed are dropped, so only the forwarded input
    // below is compared.
    cell->calls.clear();
    // With quiet off the cell answers false, which shows that kinds 0 and 2 really reach it.
    cell->quiet = false;
    pot->onMouseEnter();
    pot->onWheel(-2);
    pot->onMouseLeave();
    pot->refreshContentsView();
    EXPECT_EQ(cell->calls, (std::vector<std::string>{"enter", "wheel -2", "leave", "refreshView"}));
    EXPECT_FALSE(pot->queryContents(0));
    EXPECT_FALSE(pot->queryContents(2));
    // Any other kind is quiet without asking.
    EXPECT_TRUE(pot->queryContents(3));
    EXPECT_TRUE(pot->queryContents(-1));
    // Only kinds 0 and 2 are recorded, so 3 and -1 were answered by the pot alone.
    EXPECT_EQ(cell->quietQueries, (std::vector<int>{0, 2}));
}

TEST_F(PotTest, GridPositionNamesTheLayers) {
    PotClass potClass;
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    // The position goes into each layer container's name, giving "Pot: 3,-2: ..." for layers 0 to
    // 3.
    pot->setGridPosition({3, -2});
    EXPECT_EQ(pot->getGridPosition2(), pot->getGridPosition());
    EXPECT_EQ(pot->getLayerContainer(0)->getName(), "Pot: 3,-2: Under Path Layer");
    EXPECT_EQ(pot->getLayerContainer(1)->getName(), "Pot: 3,-2: Path Layer");
    EXPECT_EQ(pot->getLayerContainer(2)->getName(), "Pot: 3,-2: Over Path Layer");
    EXPECT_EQ(pot->getLayerContainer(3)->getName(), "Pot: 3,-2: Over Cell Layer");
    // Layer 4 has an empty name. The debug test below uses it as the container for labels.
    EXPECT_EQ(pot->getLayerContainer(4)->getName(), "");
}

TEST_F(PotTest, NeighbourTablesIgnoreNullAndIterateSixSides) {
    PotClass potClass;
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    engine::Ref<CNormalPot> other = normalPot(potClass);
    pot->setNeighbour(Direction::fromIndex(2), other.get());
    // A null neighbour is ignored, so the link set just before survives.
    pot->setNeighbour(Direction::fromIndex(2), nullptr);
    pot->setNeighbour3(Direction::fromIndex(5), other.get());
    EXPECT_EQ(pot->getNeighbour(Direction::fromIndex(2)), other.get());
    // The three neighbour tables are separate: setting table one at side 2 leaves table two empty
    // there.
    EXPECT_EQ(pot->getNeighbour2(Direction::fromIndex(2)), nullptr);
    EXPECT_EQ(pot->getNeighbour3(Direction::fromIndex(5)), other.get());
    std::vector<IPot*> seen;
    // The iterator compares with == only, hence the negated test. It walks the first table's six
    // sides in order.
    for (auto it = pot->neighboursBegin(); !(it == pot->neighboursEnd()); ++it) {
        seen.push_back(*it);
    }
    // Only side 2 holds a pot. Table three's link at side 5 does not show, so iteration covers the
    // first table only.
    EXPECT_EQ(seen, (std::vector<IPot*>{nullptr, nullptr, other.get(), nullptr, nullptr, nullptr}));
}

// The spawning feed: a source pot above a normal pot, linked in the fall direction (3).
struct FeedCase {
    // Feed cases differ in whether the pots are linked, whether the target is full, whether the
    // level is before its tally, and whether the pool returns cells.
    const char* what;
    bool linked;
    bool targetFull;
    bool beforeTally;
    bool poolMakesCells;
    int updates;
    // Expected number of pool draws, each with an empty tag list.
    size_t draws;
    // Expected pool lookups by name. Once fetched the pool is kept, so three updates still give
    // one lookup.
    size_t poolLookups;
};

class PotFeedTest : public PotTest, public testing::WithParamInterface<FeedCase> {};

TEST_P(PotFeedTest, FeedsTheEmptyPotBelow) {
    const FeedCase& c = GetParam();
    PotClass sourceClass;
    // The source never holds contents; isBlocked is expected true in every case.
    sourceClass.stayEmpty = true;
    sourceClass.spawningPool = "falls";
    PotClass targetClass;
    engine::Ref<CDeadPot> source(new CDeadPot(sourceClass));
    source->setBoard(board.get());
    engine::Ref<CNormalPot> target = normalPot(targetClass);
    // The source sits 56 units above the target in the same column.
    source->setPosition({48.0f, -56.0f});
    target->setPosition({48.0f, 0.0f});
    if (c.linked) {
        // The link goes in the second neighbour table on side 3. Without it the source sees no
        // target and draws nothing, but it still looks up its pool.
        source->setNeighbour2(Direction::fromIndex(3), target.get());
    }
    engine::Ref<FakePotCell> present(new FakePotCell());
    if (c.targetFull) {
        target->setContents(present.get());
    }
    engine::Ref<testsupport::FakeSpawningPool> pool(new testsupport::FakeSpawningPool());
    std::vector<engine::Ref<FakePotCell>> made;
    if (c.poolMakesCells) {
        // made keeps a Ref to each new cell. Without that the cell handed to the target would have
        // no other owner in the test.
        pool->maker = [&made]() -> IGameCell* {
            made.emplace_back(new FakePotCell());
            return made.back().get();
        };
    }
    level.pools["falls"] = pool;
    // With beforeTally false the source does not even look up its pool, giving 0 lookups and 0
    // draws.
    level.beforeTally = c.beforeTally;
    for (int i = 0; i < c.updates; ++i) {
        source->update(0.1f);
    }
    EXPECT_EQ(pool->draws.size(), c.draws);
    EXPECT_EQ(level.poolLookups.size(), c.poolLookups);
    for (const auto& tags : pool->draws) {
        EXPECT_TRUE(tags.empty());
    }
    EXPECT_TRUE(source->isBlocked());
    if (c.poolMakesCells && c.draws > 0) {
        // Three updates gave only one draw, because after the first the target is full.
        ASSERT_EQ(made.size(), 1u);
        FakePotCell* const fed = made.front().get();
        EXPECT_EQ(target->getContents(), fed);
        EXPECT_EQ(fed->host, static_cast<IPot*>(target.get()));
        EXPECT_EQ(fed->fallDirection, Direction::fromIndex(3));
        // It starts over the source pot while it already belongs to the target.
        EXPECT_EQ(fed->getPosition(), engine::Vector2<float>(0.0f, -56.0f));
        EXPECT_FALSE(board->isPotEmpty(target.get()));
    } else if (!c.targetFull) {
        EXPECT_EQ(target->getContents(), nullptr);
    }
}

// A pool that returns nothing leaves the target empty, so the source asks again on each update: 3
// updates give 3 draws but still 1 lookup.
INSTANTIATE_TEST_SUITE_P(Feed, PotFeedTest,
                         testing::Values(FeedCase{"an empty target is fed once", true, false, true, true, 3, 1, 1},
                                         FeedCase{"a full target draws nothing", true, true, true, true, 2, 0, 1},
                                         FeedCase{"a blocked pot in between feeds nothing", false, false, true, true, 2,
                                                  0, 1},
                                         FeedCase{"after the tally nothing is fed", true, false, false, true, 2, 0, 0},
                                         FeedCase{"a pool that makes nothing is asked again next update", true, false,
                                                  true, false, 3, 3, 1}));

TEST_F(PotTest, WalkVisitsDepthFirstWithinTheDepth) {
    PotClass potClass;
    std::vector<engine::Ref<CNormalPot>> line;
    for (int i = 0; i < 4; ++i) {
        line.push_back(normalPot(potClass));
    }
    // Side 1 leads to the next pot and side 4 back to the previous one, so pots 0 to 3 form a
    // chain in both directions.
    for (int i = 0; i + 1 < 4; ++i) {
        line[i]->setNeighbour(Direction::fromIndex(1), line[i + 1].get());
        line[i + 1]->setNeighbour(Direction::fromIndex(4), line[i].get());
    }
    std::vector<IPot*> pots;
    for (const auto& pot : line) {
        pots.push_back(pot.get());
    }

    PotWalk shallow;
    shallow.depth = 2;
    // With depth 2 the walk reaches pots 0 and 1 only and returns false. On a miss, depth is back
    // to 2 and no path remains.
    EXPECT_FALSE(line[0]->walk(shallow));
    EXPECT_EQ(shallow.order, (std::vector<IPot*>{pots[0], pots[1]}));
    EXPECT_EQ(shallow.depth, 2);
    EXPECT_TRUE(shallow.path.empty());

    PotWalk found;
    found.depth = 10;
    found.callback = [&](IPot* pot, const std::vector<IPot*>&) { return pot == pots[2]; };
    // The callback fires on pot 2, so the walk stops with path 0,1,2. Depth drops by one per pot
    // on the path: 10 - 3 = 7.
    EXPECT_TRUE(line[0]->walk(found));
    EXPECT_EQ(found.path, (std::vector<IPot*>{pots[0], pots[1], pots[2]}));
    EXPECT_EQ(found.depth, 7);

    // A filter that rejects a pot stops the walk there; the pot still counts as visited.
    PotWalk filtered;
    filtered.depth = 10;
    filtered.filters.push_back([&](IPot* pot, const std::vector<IPot*>&) { return pot != pots[1]; });
    // Pot 1 is rejected, so pots 2 and 3 are never reached, but order and visited both still hold
    // two pots.
    EXPECT_FALSE(line[0]->walk(filtered));
    EXPECT_EQ(filtered.order, (std::vector<IPot*>{pots[0], pots[1]}));
    EXPECT_EQ(filtered.visited.size(), 2u);
}

TEST_F(PotTest, DebugLabelsAppearOnDemand) {
    // joinNames sorts before joining with commas, and an empty list gives an empty string.
    EXPECT_EQ(joinNames({}), "");
    EXPECT_EQ(joinNames({"zeta", "alpha", "mid"}), "alpha,mid,zeta");

    PotClass potClass;
    potClass.spawnTags = {"wet", "dry"};
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    engine::Container* const labels = pot->getLayerContainer(4);
    // debugDraw alone adds no label to a normal pot. Only debugDraw2 shows the spawn tags.
    pot->debugDraw2(false);
    pot->debugDraw(true);
    EXPECT_EQ(labels->getChildCount(), 0);
    pot->debugDraw2(true);
    ASSERT_EQ(labels->getChildCount(), 1);
    auto* const tags = dynamic_cast<TextItem*>(labels->getChild(0));
    ASSERT_NE(tags, nullptr);
    // Tags given as wet, dry come out sorted as "dry,wet", centred on both axes (align 1).
    EXPECT_EQ(tags->getString(), "dry,wet");
    EXPECT_EQ(tags->getXAlign(), 1);
    EXPECT_EQ(tags->getYAlign(), 1);
    pot->debugDraw2(false);
    // Turning labels off hides the existing item through the visible flag rather than removing it.
    // Turning them on again clears the flag and reuses the same child, so there is still one.
    EXPECT_NE(tags->suppressedFlags & engine::kFlagVisible, 0u);
    pot->debugDraw2(true);
    EXPECT_EQ(tags->suppressedFlags & engine::kFlagVisible, 0u);
    EXPECT_EQ(labels->getChildCount(), 1);

    // Only a source pot that has fetched its pool shows the pool's label.
    PotClass sourceClass;
    sourceClass.stayEmpty = true;
    sourceClass.spawningPool = "rain";
    engine::Ref<CDeadPot> source(new CDeadPot(sourceClass));
    source->setBoard(board.get());
    level.pools["rain"] = new testsupport::FakeSpawningPool();
    source->debugDraw(true);
    // Before any update the source has not fetched its pool, so there is nothing to label.
    EXPECT_EQ(source->getLayerContainer(4)->getChildCount(), 0);
    source->update(0.1f);
    source->debugDraw(true);
    ASSERT_EQ(source->getLayerContainer(4)->getChildCount(), 1);
    auto* const poolLabel = dynamic_cast<TextItem*>(source->getLayerContainer(4)->getChild(0));
    ASSERT_NE(poolLabel, nullptr);
    EXPECT_EQ(poolLabel->getString(), "rain");
    // The pool label is its name, placed 20 units above the pot's origin.
    EXPECT_EQ(poolLabel->getPosition(), engine::Vector2<float>(0.0f, -20.0f));
}

TEST_F(PotTest, DestroyedPotDismissesItsTooltipAndFreesTheLevel) {
    PotClass potClass;
    potClass.tooltip = "tip";
    engine::Ref<CNormalPot> pot = normalPot(potClass);
    // The busy set is keyed by the IPot* pointer, taken before the Ref is dropped.
    const void* const key = static_cast<IPot*>(pot.get());
    pot->update(0.1f);
    ASSERT_EQ(app.tooltips.size(), 1u);
    level.busyObjects.insert(key);
    // Dropping the test's Ref destroys the pot. Its teardown must dismiss the queued tooltip once
    // and remove itself from the level's busy set.
    pot = nullptr;
    EXPECT_EQ(app.tooltips.back()->dismissals, 1);
    EXPECT_TRUE(level.busyObjects.empty());
}

} // namespace
