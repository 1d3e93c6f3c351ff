// The base cell on fake pots, level, processor and rewards: its states by name, clicks and turning, falling,
// rewards, crushing with replacement, the time bomb and the lifetime.
#include "game/board/CBaseCell.h"

#include "data/DataAccess.h"
#include "data/classes/CellClass.h"
#include "engine/Exception.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakePot.h"
#include "tests/support/game/FakeUnlockProcessor.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Two pi in float. The tests give angles as kFullTurn / 6 per step, one sixth of a turn per
// direction, so a pending value of -3 steps reads -3 × 2π/6 = -π.
constexpr float kFullTurn = 6.28318531f;

// The base cell with its hooks recorded.
class TestCell : public CBaseCell {
public:
    using CBaseCell::CBaseCell;
    // Returns the TestCell itself, so a pot's contents->asGameCell() reaches these recording
    // overrides.
    IGameCell* asGameCell() override { return this; }

    // Hook names are appended in call order, so a test can check a sequence. For example,
    // re-entering idle records idleExit then idleEnter.
    void onIdleEnter() override { hooks.push_back("idleEnter"); }
    void onIdleExit() override { hooks.push_back("idleExit"); }
    // One entry per finished turn holding the steps' index. A turn whose clicks cancel out still
    // records 0.
    void onRotated(const Direction& steps) override { rotated.push_back(steps.index()); }
    void onCondemnedEnter() override { hooks.push_back("condemned"); }
    void onFadeSwitchEnd() override { hooks.push_back("fadeEnd"); }

    std::vector<std::string> hooks;
    std::vector<int> rotated;
};

// The fixture gives each test a base cell class, a fake pot on a fake level, and fake app and
// services. Members are destroyed in reverse order of declaration, so pot and any cell it still
// holds go before the level, services, app and engine.
class CellTest : public testing::Test {
protected:
    CellTest() {
        // A fixed seed makes random draws, such as a time bomb's timer within its range, repeat
        // from run to run.
        engine::srand(7);
        cls = makeClass("testcell");
        // The pot needs a level before a cell is attached: AttachingRegisters... shows that a pot
        // without one throws.
        pot.level = &level;
        // The level makes cells only for the class "fresh" and returns null for any other name.
        // This is why a switch to "other" or "cellonleveldone" makes no cell in these tests.
        // freshClass is read when the maker is called, so assigning it after the lambda is enough.
        level.cellMaker = [this](const testsupport::FakeGameLevel::CellRequest& request) -> IGameCell* {
            if (request.cellClass == "fresh") {
                return new TestCell(freshClass.get());
            }
            return nullptr;
        };
        freshClass = makeClass("fresh");
    }
    // A bare class with only its name set; every other field keeps its default until a test
    // changes it.
    static engine::Ref<CellClass> makeClass(const std::string& name) {
        engine::Ref<CellClass> made(new CellClass());
        made->name = name;
        return made;
    }
    // A cell of cls placed in pot; the pot holds the only reference.
    TestCell* place(testsupport::FakePot& into, CellClass* of = nullptr) {
        // The caller gets a raw pointer. Tests in which the cell may leave the pot (falling,
        // crushing, switching) keep their own Ref so the pointer stays valid.
        auto* const cell = new TestCell(of ? of : cls.get());
        into.setContents(cell);
        return cell;
    }
    // Adds a rotating layer shown in every view mode, to read the stacks' angle from.
    void addSpinLayer() {
        engine::Ref<CellImageLayerDesc> d(new CellImageLayerDesc());
        d->name = "spin";
        d->type = CellImageLayerDesc::Rotate;
        d->viewModes = {"__all"};
        cls->layers.push_back(d);
    }
    // Reads the rotation of the "spin" node. addSpinLayer must run before place() builds the cell,
    // as the right-click test does.
    static float spinAngle(TestCell& cell) { return cell.getLayerStack()->findLayerNode("spin")->rotation; }
    // Names of the sounds the fake app has played, in order, so one expectation checks both which
    // sound played and that it played once.
    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        for (const auto& s : app.sounds) {
            names.push_back(s.name);
        }
        return names;
    }
    // The cell's own click, as the level's game objects give it (the pot's click may be a debug click).
    static void click(TestCell* cell, int button) { static_cast<IGameCell*>(cell)->onClick(button); }
    // Registers one sound under the event's name, named the same as the event. A test then sees
    // that event's name in soundNames().
    void addSound(CellClass& of, const std::string& event) {
        engine::Ref<CellSoundEvent> sound(new CellSoundEvent());
        sound->sound = event;
        of.soundTable[event].push_back(sound);
    }

    testsupport::TestEngine engine;
    testsupport::FakeVelmarisApp app;
    testsupport::FakeGameAppServices services;
    testsupport::FakeGameLevel level;
    engine::Ref<CellClass> cls;
    engine::Ref<CellClass> freshClass;
    testsupport::FakePot pot;
};

TEST_F(CellTest, StatesAreFoundByTheirExactNames) {
    TestCell* const cell = place(pot);
    struct Case {
        const char* name;
        const char* debugName; // null: no state of that name
    };
    // Lookup is by the exact lower-case name. The debug name "Idle" finds nothing, and "timebomb"
    // finds nothing even though a cell can be in the Timebomb state (see TimeBombsAndLifetimes).
    const Case cases[] = {
        {"idle", "Idle"},
        {"rotate", "Rotating"},
        {"falling", "Falling"},
        {"condemned", "Condemned"},
        {"sparklewaiting", "SparkleWaiting"},
        {"reward", "Reward"},
        {"preview", "Previewing"},
        {"fadeswitch", "FadeSwitching"},
        {"inactive", "Inactive!"},
        {"Idle", nullptr},
        {"timebomb", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseCell::GameCellState* const found = cell->getState(c.name);
        if (c.debugName) {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found->getDebugName(), c.debugName);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    // An unknown name changes nothing; entering the current state again leaves it and enters it anew.
    ASSERT_TRUE(cell->isInIdleState());
    // A failed lookup returns null and leaves the current state as it was.
    EXPECT_EQ(cell->setState("Idle"), nullptr);
    EXPECT_TRUE(cell->isInIdleState());
    cell->hooks.clear();
    // The level logs one board change per state entered, formatted as class name, pot coordinates,
    // then "begin" and the state name.
    const size_t changes = level.boardChanges.size();
    cell->setState("idle");
    EXPECT_EQ(cell->hooks, (std::vector<std::string>{"idleExit", "idleEnter"}));
    EXPECT_EQ(level.boardChanges.size(), changes + 1);
    EXPECT_EQ(level.boardChanges.back(), "testcell/(0,0) begin idle");
}

TEST_F(CellTest, QueriesFollowTheCurrentState) {
    struct Case {
        const char* state; // empty: no state yet
        bool idle, previewing, canPreview, crushable, unlocking, replaceable, settled;
    };
    // The first row is a cell never given a state. It reports idle and replaceable, but unlike an
    // explicit "idle" it cannot preview and is not crushable.
    const Case cases[] = {
        {"", true, false, false, false, false, true, false},
        {"idle", true, false, true, true, false, true, false},
        {"inactive", false, false, false, false, false, true, false},
        {"rotate", false, false, false, true, false, true, true},
        {"falling", false, false, false, true, false, true, false},
        {"preview", false, true, true, false, false, false, true},
        {"sparklewaiting", false, false, false, false, true, false, true},
        {"condemned", false, false, false, false, false, true, true},
        {"fadeswitch", false, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case uses a new loose cell held only by this Ref, so no state carries over between
        // rows and no pot is involved.
        engine::Ref<TestCell> cell(new TestCell(cls.get()));
        if (*c.state) {
            cell->setState(c.state);
        }
        EXPECT_EQ(cell->isIdle(), c.idle);
        EXPECT_EQ(cell->isPreviewing(), c.previewing);
        EXPECT_EQ(cell->canPreview(), c.canPreview);
        EXPECT_EQ(cell->isCrushable(), c.crushable);
        EXPECT_EQ(cell->isUnlocking(), c.unlocking);
        EXPECT_EQ(cell->canBeReplaced(), c.replaceable);
        EXPECT_EQ(cell->isSettled(), c.settled);
        // setState alone starts no movement, so isMoving is false in every row.
        EXPECT_FALSE(cell->isMoving());
    }
}

TEST_F(CellTest, AttachingRegistersOnlyWhereTheCellCannotFallAndNeedsALevel) {
    testsupport::FakePot below;
    below.level = &level;
    // With a free pot below, the cell can fall, so attaching does not register it with the level.
    pot.linkFall(Direction::fromIndex(3), below);
    TestCell* const cell = place(pot);
    EXPECT_TRUE(level.registered.empty());
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_FALSE(cell->isQuiet(0)); // the settle counter holds it until its first update

    // This pot has no level, and setContents throws an engine::Exception whose message names the
    // missing level.
    testsupport::FakePot nowhere;
    const engine::Ref<TestCell> loose(new TestCell(cls.get()));
    try {
        nowhere.setContents(loose.get());
        ADD_FAILURE() << "attached without a level";
    } catch (const engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("ATTACHING WITH NO LEVEL"), std::string::npos);
    }
    nowhere.contents = nullptr;
}

TEST_F(CellTest, ARightClickTurnsOneSideAndSnapsToTheExactAngle) {
    addSpinLayer();
    // At π per second, a sixth of a turn (π/3) takes 1/3 s. After one 0.2 s update it is still
    // turning; after the second (0.4 s in all) it has finished.
    cls->rotateSpeed = CellClass::kPi;
    TestCell* const cell = place(pot);
    *cell->getDirection() = Direction::fromIndex(2);
    cell->rotated.clear();
    // Button 1 turns one step forward: direction 2 becomes 3.
    pot.onClick(1);
    ASSERT_EQ(cell->getCurrentState(), &cell->rotatingState());
    EXPECT_EQ(level.boardChanges.back(), "testcell/(0,0) begin rotate");
    cell->update(0.2f);
    EXPECT_EQ(*cell->getDirection(), Direction::fromIndex(2)); // still on its way
    // A rotating cell counts as settled, matching the rotate row of the query table.
    EXPECT_TRUE(cell->isSettled());
    cell->update(0.2f);
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_EQ(*cell->getDirection(), Direction::fromIndex(3));
    EXPECT_EQ(cell->rotated, std::vector<int>{1});
    EXPECT_EQ(level.boardChanges.back(), "testcell/(0,0) begin idle");

    // A large dt ends a two-step turn in one update, at exactly the new direction's angle.
    pot.onClick(0);
    // Two left clicks from direction 3 queue two steps back, to direction 1.
    pot.onClick(0);
    // Disturbing the stack's angle shows that the end of the turn sets the angle outright to the
    // direction's angle, 1 × 2π/6, and does not add to the current one.
    cell->getLayerStack()->setRotation(0.123f);
    cell->update(100.0f);
    EXPECT_EQ(*cell->getDirection(), Direction::fromIndex(1));
    EXPECT_EQ(spinAngle(*cell), 1.0f * kFullTurn / 6.0f);
    EXPECT_TRUE(cell->isInIdleState());
}

TEST_F(CellTest, FurtherClicksAreTakenBelowThePendingCapAndCancelOut) {
    TestCell* const cell = place(pot);
    struct Case {
        std::vector<int> buttons;
        float pending; // in steps of a sixth of a turn
        int steps;
    };
    // Each left click adds -1 step and each right click +1. Three lefts give -3 pending, and steps
    // index 3, since -3 wraps to 3 of 6. Four lefts give -4 and index 2. A fifth click either way
    // is refused, so five rights stop at +4. A left then a right cancel to 0.
    const Case cases[] = {
        {{0, 0, 0}, -3, 3},       {{0, 0, 0, 0}, -4, 2},
        {{0, 0, 0, 0, 0}, -4, 2}, // the fifth is refused: 4 steps is beyond the cap
        {{1, 1, 1, 1, 1}, 4, 4},  {{0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        // setIdle between cases drops the previous case's turn, so each row starts from no pending
        // steps.
        cell->setIdle();
        for (int button : c.buttons) {
            click(cell, button);
        }
        CBaseCell::RotatingState& rotating = cell->rotatingState();
        EXPECT_NEAR(rotating.pending, c.pending * kFullTurn / 6.0f, 1e-5f);
        EXPECT_EQ(rotating.steps.index(), c.steps);
    }
    // The cancelled turn still ends, where it began, and reports 0 steps.
    cell->rotated.clear();
    // The last case leaves a rotating cell with nothing pending. One short update ends it at the
    // start direction.
    cell->update(0.01f);
    EXPECT_EQ(cell->rotated, std::vector<int>{0});
    EXPECT_EQ(*cell->getDirection(), Direction());
    EXPECT_TRUE(cell->isInIdleState());
}

TEST_F(CellTest, ClicksThatDoNotTurn) {
    cls->noRotate = true;
    TestCell* const cell = place(pot);
    // A class with noRotate set ignores the right click and stays idle.
    click(cell, 1);
    EXPECT_TRUE(cell->isInIdleState());

    // A finished turn keeps the direction from before it.
    cls->noRotate = false;
    click(cell, 1);
    // finishState jumps out of the turn at once. The direction is only changed by a turn that runs
    // to its end.
    cell->finishState("x");
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_EQ(*cell->getDirection(), Direction());

    // The debug click: the left button does nothing, the right one crushes.
    services.debugMode = true;
    pot.onClick(0);
    EXPECT_EQ(pot.contents.get(), static_cast<IPotContents*>(cell));
    pot.onClick(1);
    EXPECT_EQ(pot.contents.get(), nullptr);
}

TEST_F(CellTest, FrenzyClicksRewardAndTheWheelClicksRepeatedly) {
    addSound(*cls, "frenzyclick");
    addSound(*cls, "frenzyclick_metercapped");
    engine::Ref<testsupport::FakeCellReward> given;
    services.rewardMaker = [&given](const std::string&) -> ICellReward* {
        given = new testsupport::FakeCellReward();
        return given.get();
    };
    TestCell* const cell = place(pot);
    // A wheel of -2 queues a two-step turn whose steps index reads 2.
    cell->onWheel(-2);
    EXPECT_EQ(cell->rotatingState().steps.index(), 2);
    cell->finishState("");

    level.clickFrenzy = true;
    // With the last meter tier full, the frenzy click plays the "_metercapped" variant of the
    // sound rather than "frenzyclick".
    level.meter.lastTierFull = true;
    cell->onWheel(1); // the wheel is not a frenzy click
    EXPECT_TRUE(cell->isInIdleState());
    // Only this click in frenzy rewards. The cell turns gold, is marked as an extra reward, asks
    // the services for "frenzyreward", and passes the extra flag to the reward it gets.
    pot.onClick(0);
    EXPECT_TRUE(cell->getCurrentState()->isRewarding());
    EXPECT_EQ(cell->getColour(), "gold");
    EXPECT_TRUE(cell->isExtraReward());
    EXPECT_EQ(soundNames(), std::vector<std::string>{"frenzyclick_metercapped"});
    EXPECT_EQ(level.frenzyClicks.size(), 1u);
    EXPECT_EQ(level.frenzyMeter.clicked.size(), 1u);
    EXPECT_EQ(services.rewardsAsked, std::vector<std::string>{"frenzyreward"});
    ASSERT_TRUE(given);
    EXPECT_TRUE(given->extra);
    EXPECT_EQ(level.counted.size(), 1u);
    // A cell giving its reward takes clicks as ordinary ones, which the reward state ignores.
    pot.onClick(0);
    EXPECT_EQ(level.frenzyClicks.size(), 1u);
}

TEST_F(CellTest, FallingRunsInFixedStepsHopsAndLandsAtTheLastFreePot) {
    // The speed starts at 60 and grows by 900 per second, both given as ranges with equal ends.
    cls->fallStartSpeed = {60.0f, 60.0f};
    cls->fallAccel = {900.0f, 900.0f};
    addSound(*cls, "land");
    testsupport::FakePot middle, bottom;
    middle.level = bottom.level = &level;
    middle.setPosition({0.0f, 60.0f});
    bottom.setPosition({0.0f, 120.0f});
    pot.linkFall(Direction::fromIndex(3), middle);
    middle.linkFall(Direction::fromIndex(3), bottom);
    TestCell* const cell = place(pot);
    EXPECT_TRUE(level.registered.empty());

    // The fall is started from the idle update, not from attaching, so nothing moves or registers
    // until the first update.
    cell->update(0.0f); // the idle update finds the free pot below
    ASSERT_TRUE(cell->isFalling());
    EXPECT_EQ(level.busy[cell], true);
    // The cell passes from pot to pot while falling. This Ref keeps it alive whatever each pot
    // does with its reference.
    const engine::Ref<TestCell> hold(cell);
    cell->update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(cell->fallingState().speed, 90.0f); // 900 / 30 more each step
    EXPECT_EQ(middle.contents.get(), static_cast<IPotContents*>(cell));
    // 3 = 90 × 1/30: the speed is raised before the step moves the cell. By then the cell already
    // sits in the middle pot, though it is only 3 units below the top one.
    EXPECT_FLOAT_EQ(cell->getScenePosition().y, 3.0f);

    std::vector<float> heights;
    // At most 20 updates of 0.1 s, and the loop stops as soon as the cell lands.
    for (int i = 0; i < 20 && cell->isFalling(); ++i) {
        cell->update(0.1f);
        heights.push_back(cell->getScenePosition().y);
    }
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_EQ(bottom.contents.get(), static_cast<IPotContents*>(cell));
    EXPECT_EQ(pot.contents.get(), nullptr);
    EXPECT_EQ(middle.contents.get(), nullptr);
    // After landing, the cell's local position returns to the pot's origin, so the scene height
    // equals the bottom pot's 120.
    EXPECT_EQ(cell->getPosition(), engine::Vector2<float>(0.0f, 0.0f));
    EXPECT_EQ(heights.back(), 120.0f);
    for (size_t i = 1; i < heights.size(); ++i) {
        EXPECT_GE(heights[i], heights[i - 1]) << "never moves back up";
    }
    EXPECT_EQ(level.registered, std::vector<IGameCell*>{cell}); // only where it came to rest
    EXPECT_EQ(soundNames(), std::vector<std::string>{"land"});
    cell->update(0.1f);
    EXPECT_TRUE(cell->isInIdleState());
}

TEST_F(CellTest, OnlyAFreeCellOfAFallingClassFalls) {
    testsupport::FakePot below;
    below.level = &level;
    pot.linkFall(Direction::fromIndex(3), below);
    // A cell busy in any of these states ignores a fall request, even with a free pot below.
    const char* const busyStates[] = {"rotate", "preview", "sparklewaiting", "condemned", "fadeswitch"};
    for (const char* state : busyStates) {
        SCOPED_TRACE(state);
        TestCell* const cell = place(pot);
        cell->setState(state);
        cell->fall(Direction::fromIndex(3));
        EXPECT_FALSE(cell->isFalling());
    }
    TestCell* const bomb = place(pot);
    // A cell with a running time bomb does not fall either.
    bomb->startTimeBomb({5.0f, 5.0f});
    bomb->fall(Direction::fromIndex(3));
    EXPECT_FALSE(bomb->isFalling());

    // With canFall off, the idle update does not start a fall, although the pot below is free.
    cls->canFall = false;
    TestCell* const fixed = place(pot);
    fixed->update(0.1f);
    EXPECT_TRUE(fixed->isInIdleState());
}

TEST_F(CellTest, PreviewSparkleWaitingAndTheirLooks) {
    testsupport::FakeUnlockProcessor first, second;
    TestCell* const cell = place(pot);
    // A second preview does not take over: the first processor stays the cell's owner.
    cell->startPreview(&first);
    cell->startPreview(&second);
    EXPECT_TRUE(cell->isPreviewing());
    EXPECT_EQ(level.getCellOwner(cell), &first);
    EXPECT_EQ(cell->getColour(), "blue");
    EXPECT_EQ(level.busy[cell], true);
    // The view mode is formed from the colour and the state, here "blue" then "sparklewaiting".
    cell->reserveForSparkle();
    EXPECT_EQ(cell->getLayerStack()->getCurrentViewMode(), "blue_sparklewaiting");
    EXPECT_TRUE(cell->isUnlocking());
    // Reservations add up; the count reaches 2 after the second.
    cell->reserveForSparkle();
    EXPECT_EQ(cell->sparkleWaitingState().reservations, 2);
    // No longer previewing: the owner still lets it go.
    cell->endPreview();
    EXPECT_EQ(level.released, std::vector<IGameCell*>{cell});
    EXPECT_FALSE(cell->isInIdleState());
}

class RewardTest : public CellTest {
protected:
    // Switch targets look their display names up through the data access, here an empty one.
    RewardTest() {
        // Loose files let the engine read files added directly, such as this empty dataset list.
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        // Sets the energize entry that reward("") uses: it asks for a "gem" reward and names
        // "fresh" as the class to switch to when the cell pops. gameStats lists the stat that a
        // reward counts.
        cls->energizeMap[""].reward = "gem";
        cls->energizeMap[""].switchToOnPop = "fresh";
        cls->gameStats = {"gems"};
        // Each reward made is kept in `made`, so a test can read the calls made on it and set its
        // ready or finished flags.
        services.rewardMaker = [this](const std::string&) -> ICellReward* {
            made = new testsupport::FakeCellReward();
            return made.get();
        };
    }
    // Resets the data access singleton so the next test does not see this test's data.
    ~RewardTest() override { DataAccess::resetInstance(); }

    engine::Ref<testsupport::FakeCellReward> made;
};

TEST_F(RewardTest, TheRewardRunsUntilItsOwnerIsToldAndFallsBackAfterThirtySeconds) {
    testsupport::FakeUnlockProcessor owner;
    TestCell* const cell = place(pot);
    const engine::Ref<TestCell> hold(cell);
    level.owners[cell] = &owner;
    cell->reward("");
    ASSERT_TRUE(cell->getCurrentState()->isRewarding());
    EXPECT_EQ(cell->getColour(), "");
    EXPECT_EQ(services.rewardsAsked, std::vector<std::string>{"gem"});
    ASSERT_TRUE(made);
    // The reward is prepared in this order, and only then is it told which cell it belongs to.
    EXPECT_EQ(made->calls, (std::vector<std::string>{"setExtra", "build", "setCell", "prepare"}));
    EXPECT_EQ(made->cell, static_cast<IGameCell*>(cell));
    EXPECT_EQ(cell->getLayerStack()->getCurrentViewMode(), "primary_sparklecrossed_prereward");
    // Rewarding sets the pop switch target at once and counts it with the level, so the level
    // knows of one pending "fresh" cell.
    EXPECT_EQ(cell->getSwitchTargetClass(), "fresh");
    EXPECT_EQ(level.classCounts["fresh"], 1);
    // The cell is not replaceable until its reward reports ready (see the hurried-reward test).
    EXPECT_FALSE(cell->canBeReplaced());

    cell->update(1.0f);
    // An unfinished reward does not tell the owner. The first update after finished is set does.
    EXPECT_TRUE(owner.rewardsDone.empty());
    made->finished = true;
    cell->update(1.0f);
    EXPECT_EQ(owner.rewardsDone, std::vector<IGameCell*>{cell});

    // A second reward while rewarding only changes the colours; the stats were counted once.
    cell->reward("red");
    EXPECT_EQ(cell->getRewardColour(), "red");
    EXPECT_EQ(services.stats.size(), 1u);

    // Without an owner the cell ends itself after 30 s: crushed, and replaced by its switch target.
    level.owners.clear();
    // 29 s is not enough. After 1.5 s more the reward state gives up, crushes the cell and
    // switches in the "fresh" target.
    cell->update(29.0f);
    EXPECT_EQ(pot.contents.get(), static_cast<IPotContents*>(cell));
    cell->update(1.5f);
    EXPECT_NE(pot.contents.get(), static_cast<IPotContents*>(cell));
    EXPECT_EQ(cell->getCurrentState()->getDebugName(), std::string("Condemned"));
}

TEST_F(RewardTest, TheRewardHangsInTheRewardLayerAndAHurriedOneEndsWithItsDelay) {
    engine::Ref<CellImageLayerDesc> d(new CellImageLayerDesc());
    d->name = "reward";
    d->viewModes = {"__codecontrolled"};
    cls->layers.push_back(d);
    TestCell* const cell = place(pot);
    const engine::Ref<TestCell> hold(cell);
    engine::Component* const node = cell->getLayerStack()->findLayerNode("reward");
    ASSERT_NE(node, nullptr);
    // A code-controlled layer starts with its visible flag suppressed; the reward's arrival clears
    // it.
    EXPECT_NE(node->suppressedFlags & engine::kFlagVisible, 0u);
    cell->reward("");
    ASSERT_TRUE(made);
    // The reward's object is hung under the reward layer node itself.
    EXPECT_EQ(made->object->getComponent()->getParent(), node);
    EXPECT_EQ(node->suppressedFlags & engine::kFlagVisible, 0u);

    cell->setRewardDelay(0.5f);
    cell->update(1.0f);
    // The delay runs only after hurryReward. Then 0.3 s is short of 0.5, and 0.6 s passes it.
    EXPECT_FALSE(made->finished); // not hurried: the delay does not run
    cell->hurryReward();
    cell->update(0.3f);
    EXPECT_FALSE(made->finished);
    cell->update(0.3f);
    EXPECT_TRUE(made->finished);
    EXPECT_EQ(cell->getLayerStack()->getCurrentViewMode(), "primary_sparklecrossed_postreward");
}

TEST_F(RewardTest, AHurriedRewardWithoutDelayGivesAtOnceAndOnlyOnce) {
    TestCell* const cell = place(pot);
    const engine::Ref<TestCell> hold(cell);
    cell->reward("");
    ASSERT_TRUE(made);
    EXPECT_FALSE(cell->canBeReplaced());
    // Readiness alone makes the cell replaceable, before the reward is given.
    made->ready = true; // the reward's readiness lets the unlock go on
    EXPECT_TRUE(cell->canBeReplaced());
    cell->setRewardDelay(0.0f);
    cell->hurryReward();
    cell->update(0.0f);
    // Resetting finished makes the next update look like a reward still being given, to show that
    // neither that update nor clearReward gives a second time.
    made->finished = false; // still giving
    cell->update(1.0f);
    cell->clearReward(); // leaving the state does not give again
    EXPECT_EQ(std::count(made->calls.begin(), made->calls.end(), "give"), 1);
}

TEST_F(RewardTest, NoRewardIndestructibleCellsAndAMissingReward) {
    // "__noreward" makes the cell ask the services for no reward at all.
    cls->energizeMap[""].reward = "__noreward";
    cls->indestructable = true;
    TestCell* const cell = place(pot);
    cell->reward("");
    EXPECT_TRUE(services.rewardsAsked.empty());
    cell->update(29.0f);
    EXPECT_TRUE(cell->getCurrentState()->isRewarding());
    // At the 30 s limit an indestructible cell goes back to idle and stays in its pot instead of
    // being crushed.
    cell->update(1.5f);
    EXPECT_TRUE(cell->isInIdleState()); // indestructible: reset, not crushed
    EXPECT_EQ(pot.contents.get(), static_cast<IPotContents*>(cell));
    cell->clearReward();
    EXPECT_TRUE(cell->isInIdleState());

    cls->energizeMap[""].reward = "gem";
    // With no reward maker, the services give no reward, and reward() throws with the reward's
    // name in the message.
    services.rewardMaker = nullptr;
    try {
        cell->reward("");
        ADD_FAILURE() << "no error for a reward that was not made";
    } catch (const engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Could not spawn reward \"gem\""), std::string::npos);
    }
}

TEST_F(RewardTest, CrushSwitchesInTheTargetAndTheOldCellIsFreed) {
    addSound(*freshClass, "fastswitchto");
    TestCell* const cell = place(pot);
    cell->reward("");
    cell->clearReward(); // the pot releases the last reference to the old cell here
    ASSERT_NE(pot.contents.get(), nullptr);
    auto* const fresh = dynamic_cast<TestCell*>(pot.contents.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getCellClass(), freshClass.get());
    // The pending count taken when the reward set the target is taken back once the switch
    // happens.
    EXPECT_EQ(level.classCounts["fresh"], 0); // counted while pending, uncounted on the switch
    EXPECT_EQ(level.substitution, (std::vector<bool>{false, true}));
    // A crush switches at speed 100000. Compare the 0.7 s fade at speed 1 below.
    EXPECT_EQ(pot.switchSpeeds, std::vector<float>{100000.0f});
    EXPECT_EQ(services.shownEffects.front(), "regCellPop");
    EXPECT_TRUE(fresh->isFadeSwitching());
    fresh->update(0.01f);
    EXPECT_TRUE(fresh->isInIdleState());
    // At crush speed the new class plays "fastswitchto"; at speed 1 it plays "switchto".
    EXPECT_EQ(soundNames(), std::vector<std::string>{"fastswitchto"});
}

TEST_F(RewardTest, ALockedCellIsCondemnedWhenItRefusesItsOwnSwitch) {
    TestCell* const cell = place(pot);
    const engine::Ref<TestCell> hold(cell);
    // With a level-done delay set, a finished fade switch leaves the cell locked. The speed-one
    // fade below, without this call, ends unlocked.
    cell->setLevelDoneDelay(0.0f);
    cell->fadeSwitchFrom(nullptr, 100000.0f);
    cell->update(0.01f);
    ASSERT_TRUE(cell->isSwitchLocked());
    ASSERT_TRUE(cell->isInIdleState());
    cell->setSwitchTarget("fresh", "normal", "default");
    // The locked cell refuses its own switch target, so the crush empties the pot and the level no
    // longer counts the cell as busy.
    cell->crush();
    EXPECT_EQ(pot.contents.get(), nullptr);
    EXPECT_EQ(cell->getCurrentState()->getDebugName(), std::string("Condemned"));
    EXPECT_EQ(level.busy[cell], false);
}

TEST_F(RewardTest, SwitchTargetsCountAndUnknownNamesFallBackToTheirText) {
    TestCell* const cell = place(pot);
    cell->setSwitchTarget("nosuchclass", "normal", "default");
    cell->setSwitchTarget("other", "normal", "default");
    // A name that is not a known class is not counted; "other" is counted once.
    EXPECT_EQ(level.classCounts["nosuchclass"], 0);
    EXPECT_EQ(level.classCounts["other"], 1);
    // The level makes no "other" cell: the crushed cell is condemned instead.
    cell->crush();
    EXPECT_EQ(pot.contents.get(), nullptr);
}

TEST_F(CellTest, AFadeSwitchAtSpeedOneTakesSevenTenthsOfASecond) {
    addSound(*freshClass, "switchto");
    TestCell* const old = place(pot);
    const engine::Ref<TestCell> holdOld(old);
    const engine::Ref<TestCell> fresh(new TestCell(freshClass.get()));
    // Switching condemns the old cell at once, and the new one fades in while keeping a pointer to
    // the old.
    pot.switchContents(fresh.get(), 1.0f);
    EXPECT_STREQ(old->getCurrentState()->getDebugName(), "Condemned");
    ASSERT_TRUE(fresh->isFadeSwitching());
    EXPECT_EQ(fresh->getOldContents(), static_cast<IPotContents*>(old));
    fresh->update(0.5f);
    EXPECT_TRUE(fresh->isFadeSwitching());
    // Layer 2 starts 0.4 s in and takes 0.3 s; the old cell's layer 2 fades out as it fades in.
    CellImageLayerStack* const top = fresh->getLayerStack()->getNext()->getNext();
    EXPECT_NEAR(top->getNode()->getOpacity(), 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(old->getLayerObject(2)->getOpacity(), 2.0f / 3.0f, 1e-5f);
    EXPECT_EQ(old->getLayerObject(1)->getOpacity(), 0.0f);
    // 0.75 s in all passes the 0.7 s end: the new cell is idle at full opacity and drops its
    // pointer to the old cell.
    fresh->update(0.25f);
    EXPECT_TRUE(fresh->isInIdleState());
    EXPECT_EQ(top->getNode()->getOpacity(), 1.0f);
    EXPECT_EQ(fresh->getOldContents(), nullptr);
    EXPECT_EQ(soundNames(), std::vector<std::string>{"switchto"});
    EXPECT_EQ(services.shownEffects.back(), "bonusFx");
    EXPECT_FALSE(fresh->isSwitchLocked());
}

TEST_F(CellTest, TheLevelDoneWaveCoversTheBoardOnceAndLocksIt) {
    engine::Ref<CellClass> doneClass = makeClass("donecell");
    level.cellMaker = [&doneClass](const testsupport::FakeGameLevel::CellRequest& request) -> IGameCell* {
        return request.cellClass == "cellonleveldone" ? new TestCell(doneClass.get()) : nullptr;
    };
    testsupport::FakePot b, c;
    b.level = c.level = &level;
    const Direction right = Direction::fromIndex(1);
    // Three pots in a row, each linked both ways along direction 1 and its opposite, so the wave
    // can go from the first to the last.
    pot.neighbours[right] = &b;
    b.neighbours[right.opposite()] = &pot;
    b.neighbours[right] = &c;
    c.neighbours[right.opposite()] = &b;
    testsupport::FakePot* const pots[] = {&pot, &b, &c};
    for (testsupport::FakePot* p : pots) {
        place(*p);
    }
    // Thirty frames of 0.1 s, 3 s in all, run after starting the wave on the first cell.
    pot.contents->asGameCell()->onLevelDone(0.1f, 1.0f);
    for (int frame = 0; frame < 30; ++frame) {
        for (testsupport::FakePot* p : pots) {
            p->update(0.1f);
        }
    }
    // One cell request per pot: each cell was switched exactly once, however the wave spread back
    // and forth.
    EXPECT_EQ(level.cellRequests.size(), 3u);
    for (testsupport::FakePot* p : pots) {
        IGameCell* const cell = p->contents->asGameCell();
        EXPECT_EQ(cell->getCellClass(), doneClass.get());
        EXPECT_TRUE(p->contents->refusesSwitch());
        EXPECT_TRUE(cell->isIdle());
    }
    // A locked cell refuses the next wave.
    IPotContents* const locked = pot.contents.get();
    // The locked cell ignores the new wave and keeps its place in the pot.
    locked->asGameCell()->onLevelDone(0.1f, 1.0f);
    EXPECT_EQ(pot.contents.get(), locked);
}

TEST_F(CellTest, HoverScalesTheLayersUnlessPausedOrBusy) {
    TestCell* const cell = place(pot);
    // The first update clears the settle counter, so the cell is quiet.
    cell->update(0.0f);
    EXPECT_TRUE(cell->isQuiet(0));
    services.paused = true;
    // While the services report a pause, entering gives no hover.
    cell->onMouseEnter();
    EXPECT_FALSE(cell->isHovered());
    services.paused = false;
    cell->onMouseEnter();
    EXPECT_TRUE(cell->isHovered());
    EXPECT_FALSE(cell->isQuiet(0));
    EXPECT_TRUE(cell->showsHighlight());
    // Hovering scales layers 0 and 2 to 1.05 and leaves layer 1 at 1.0. It also sets a cursor mode
    // named after the cell's class.
    EXPECT_EQ(cell->getLayerContainer(0)->getScale().x, 1.05f);
    EXPECT_EQ(cell->getLayerContainer(1)->getScale().x, 1.0f);
    EXPECT_EQ(cell->getLayerContainer(2)->getScale().x, 1.05f);
    EXPECT_EQ(services.cursorModes.back(), (std::pair<std::string, bool>("cellclass:testcell", true)));
    cell->onMouseLeave();
    EXPECT_FALSE(cell->isHovered());
    EXPECT_EQ(cell->getLayerContainer(0)->getScale().x, 1.0f);
    EXPECT_TRUE(cell->isQuiet(0));
    // A tracked object keeps the cell from being quiet until tracking ends.
    cell->trackObject(&level, true);
    EXPECT_FALSE(cell->isQuiet(0));
    cell->trackObject(&level, false);
    // An inactive cell takes no hover and is never quiet.
    cell->setState("inactive");
    cell->onMouseEnter();
    EXPECT_FALSE(cell->isHovered());
    EXPECT_FALSE(cell->isQuiet(0));
}

TEST_F(CellTest, LightningFinishesMovementOnlyInCrushableStates) {
    struct Case {
        const char* state;
        bool zapped;
        const char* after;
    };
    // The zap ends movement only in states the query table marks crushable: idle and rotate end in
    // Idle, while preview is left as it was.
    const Case cases[] = {{"idle", true, "Idle"}, {"rotate", true, "Idle"}, {"preview", false, "Previewing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TestCell* const cell = place(pot);
        cell->setState(c.state);
        cell->lightningZapped("bolt");
        EXPECT_EQ(cell->isZapped(), c.zapped);
        EXPECT_STREQ(cell->getCurrentState()->getDebugName(), c.after);
    }
}

// A tooltip that counts its dismissals and tells its focus it was hidden, so the cell can drop its
// link to it.
class FakeTooltip : public engine::Object, public ITooltip {
public:
    ITooltipFocus* focus = nullptr;
    int dismissed = 0;
    void dismiss() override {
        ++dismissed;
        if (focus) {
            focus->onTooltipHidden(this);
        }
    }
};

TEST_F(CellTest, TooltipsAreDismissedWhenReplacedOrWhenTheCellGoes) {
    FakeTooltip first, second;
    {
        const engine::Ref<TestCell> cell(new TestCell(cls.get()));
        // A cell in no pot shows the coordinates (-1,-1) in its debug name; a placed one shows its
        // pot's, such as (0,0).
        EXPECT_EQ(cell->getDebugName(), "testcell/(-1,-1)");
        first.focus = second.focus = cell->asTooltipFocus();
        cell->attachTooltip(&first);
        // Attaching a second tooltip dismisses the first. The second is dismissed only when the
        // cell is destroyed at the end of the block.
        cell->attachTooltip(&second);
        EXPECT_EQ(first.dismissed, 1);
        EXPECT_EQ(second.dismissed, 0);
    }
    EXPECT_EQ(second.dismissed, 1);
}

TEST_F(CellTest, TheLevelDoneWaveSkipsAnAbsentClass) {
    TestCell* const cell = place(pot);
    // The default maker returns null for "cellonleveldone". The cell asks for a replacement, gets
    // none, stays in its pot, and no switch is made.
    cell->onLevelDone(0.1f, 1.0f);
    EXPECT_EQ(level.cellRequests.back().cellClass, "cellonleveldone");
    EXPECT_EQ(pot.contents.get(), static_cast<IPotContents*>(cell));
    EXPECT_TRUE(pot.switchSpeeds.empty());
}

TEST_F(CellTest, TimeBombsAndLifetimes) {
    cls->indestructable = true;
    TestCell* const cell = place(pot);
    // For an indestructible class the timer reads 74.4, above the given range. The destructible
    // cell below draws inside [48, 72].
    cell->startTimeBomb({48.0f, 72.0f});
    EXPECT_EQ(cell->getState("timebomb"), nullptr);
    EXPECT_FLOAT_EQ(cell->timeBombState().timer, 74.4f);
    EXPECT_TRUE(cell->isSettled());
    // 74.3 s leaves the bomb just short of its timer. Once 0.2 s more passes it, the
    // indestructible cell goes back to idle instead of being crushed.
    cell->update(74.3f);
    EXPECT_STREQ(cell->getCurrentState()->getDebugName(), "Timebomb");
    cell->update(0.2f);
    EXPECT_TRUE(cell->isInIdleState());

    cls->indestructable = false;
    TestCell* const armed = place(pot);
    armed->startTimeBomb({48.0f, 72.0f});
    const float timer = armed->timeBombState().timer;
    EXPECT_GE(timer, 48.0f);
    EXPECT_LE(timer, 72.0f);
    // Just past its timer, the destructible cell is crushed, and with no switch target the pot is
    // left empty.
    armed->update(timer + 0.01f);
    EXPECT_EQ(pot.contents.get(), nullptr);

    // A lifetime of one second crushes the cell in the first update after it is one second old.
    cls->lifetime = {1.0f, 1.0f};
    // Every cell placed from here on has a lifetime, drawn from a range of one second at both
    // ends.
    place(pot);
    pot.update(0.5f);
    EXPECT_NE(pot.contents.get(), nullptr);
    pot.update(0.5f);
    EXPECT_EQ(pot.contents.get(), nullptr);
}

} // namespace
