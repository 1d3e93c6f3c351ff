// The game level's tables: its state transitions after play, the class choice through limiters, "neverlimit",
// cooldowns and a conversion cycle, path ids within their limits, limiters by name, and the books on cells and pots
// after spawning, crushing, falling and the level's end.
#include "data/classes/CellClass.h"
#include "data/classes/SceneClasses.h"
#include "engine/UpdateContext.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/level/AutoCellLimiter.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/game/LandScene.h"
#include "tools/GenericScreen.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace gametest {
namespace {

class GameLevelTest : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 64.0f;

    explicit GameLevelTest(const std::string& extraItems = std::string()) : GameLevelFixture(extraItems) {}

    // The contents of every pot that holds a game cell.
    static std::set<IGameCell*> cellsInPots(GameLevel& level) {
        std::set<IGameCell*> cells;
        for (IPot* pot : level.getBoard()->getPots()) {
            IPotContents* const contents = pot ? pot->getContents() : nullptr;
            if (IGameCell* const cell = contents ? contents->asGameCell() : nullptr) {
                cells.insert(cell);
            }
        }
        return cells;
    }
    // Keeps a loose cell the level made until the test lets the loose cells go (before its level goes).
    IGameCell* keep(IGameCell* cell) {
        if (cell) {
            m_loose.emplace_back(cell->asPotContents());
        }
        return cell;
    }
    ~GameLevelTest() override { m_loose.clear(); }

    // A level's state and its play time when it entered it.
    struct Entered {
        std::string state;
        float playTime = 0.0f;
    };
    // Frames until the level is done (20 s at most), as the application shows the counts' screens, which fade in frame
    // by frame, and the player answers the money count; the states the level enters on the way.
    std::vector<Entered> playToDone(GameLevel& level) {
        m_app.onPush = [this](GenericScreen* screen, bool, bool, bool) {
            screen->show();
            m_shown.emplace_back(screen);
            return true;
        };
        engine::UpdateContext screens;
        screens.dt = kFrame;
        std::vector<Entered> entered;
        for (int i = 0; i < 64 * 20 && !level.isDone(); ++i) {
            level.update(kFrame);
            for (const engine::Ref<GenericScreen>& screen : m_shown) {
                screen->update(&screens);
            }
            if (level.getCurrentState() == &level.countMoneyState && level.countMoneyState.started) {
                level.countMoneyState.onAction("ok");
            }
            if (entered.empty() || stateName(level) != entered.back().state) {
                entered.push_back({stateName(level), level.getProgress()});
            }
        }
        return entered;
    }
    // The coin scale filled to its goal: the level is won at the end of its play.
    void fillTheScale() {
        m_hud.landed = m_hud.goal;
        m_hud.scaleCoins.assign(static_cast<size_t>(m_hud.goal), 1);
    }

    std::vector<engine::Ref<IPotContents>> m_loose;
    std::vector<engine::Ref<GenericScreen>> m_shown;
};

TEST_F(GameLevelTest, StartFillsTheBoardWithLimitsOffAndEntersTheIntro) {
    const engine::Ref<GameLevel> level = make("runlevel");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(stateName(*level), "intro");
    EXPECT_FALSE(level->isLimitsOff());
    EXPECT_EQ(level->getEnergyCells().size(), 4u);
    EXPECT_EQ(level->getAllCells(), cellsInPots(*level));
    EXPECT_EQ(level->getColourTable(), (std::set<std::string>{"blue", "red"}));
    // Every placed pot is in "__any" and, without spawn tags of its own, in "__default".
    EXPECT_EQ(level->getPotsByTag().at("__any").size(), 20u);
    EXPECT_EQ(level->getPotsByTag().at("__default").size(), 20u);
    // The class's limiters, then the endpoint limiter that knows the board's energy classes.
    ASSERT_EQ(level->getLimiters().size(), 1u);
    EXPECT_EQ(level->getLimiters().back()->checkCount(), 4);
    EXPECT_EQ(level->getLimiters().back()->getLimit(), 6);
}

// A level whose layout file is gone would open without its board and could never be won: it is a data error
// naming the level and the file.
// The backdrop is left undrawn over the board's frame: the local bounds of "subtractbounds" measured from the board's
// origin (the cells' group and its ancestors), wherever the layout puts the item itself.
TEST_F(GameLevelTest, TheBackdropIsExcludedOverTheFrameMeasuredFromTheBoardsOrigin) {
    m_engine.addFile("layouts/level.xml",
                     "<screen><group x='10' y='20'>"
                     "<rect name='subtractbounds' bounds='-50,-40,50,40' x='100' y='90' opacity='0'/>"
                     "<group x='40' y='200'><group name='boardcells'/></group></group></screen>");
    const engine::Ref<VelmarisSceneClass> sceneClass(new VelmarisSceneClass());
    const engine::Ref<VelmarisScene> scene = testsupport::makeLandScene(*sceneClass, "framescene", {"background"});
    m_app.scene = scene.get();
    {
        const engine::Ref<GameLevel> level = make("runlevel");
        ASSERT_TRUE(level);
        ASSERT_TRUE(toPlay(*level));
        run(*level, 2.0f);
        EXPECT_EQ(scene->getLayer("background")->getExcludeRect(), engine::Rect<int>(0, 180, 100, 260));
    }
    m_app.scene = nullptr;
}

TEST_F(GameLevelTest, AMissingLayoutFileIsADataErrorNamingIt) {
    m_engine.removeFile("layouts/level.xml");
    std::string error;
    try {
        make("runlevel");
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("runlevel"), std::string::npos) << error;
    EXPECT_NE(error.find("\"layouts/level.xml\""), std::string::npos) << error;
}

TEST_F(GameLevelTest, PostLevelStatesFollowTheResultTheTimerAndTheChest) {
    const struct {
        const char* level;
        bool timer;
        bool timedGame;
        bool won;
        const char* states;
    } cases[] = {
        {"timedrun", true, false, true, " cooldown timecount countmoney done"},
        {"timedchest", true, false, true, " cooldown timecount jackpotcount countmoney done"},
        {"chestlevel", false, false, true, " cooldown jackpotcount countmoney done"},
        {"chestlevel", false, true, true, " cooldown countmoney done"},
        {"runlevel", false, false, true, " cooldown countmoney done"},
        {"runlevel", false, false, false, " cooldown done"},
    };
    for (const auto& c : cases) {
        m_hud.timer = c.timer;
        m_hud.landed = 0.0f;
        m_mode.modeClass.timedMode = c.timedGame;
        const engine::Ref<GameLevel> level = make(c.level);
        ASSERT_TRUE(toPlay(*level)) << c.level;
        std::string states;
        if (c.won) {
            fillTheScale();
        } else {
            level->playState.onPlayOver();
        }
        for (const Entered& state : playToDone(*level)) {
            states += " " + state.state;
        }
        EXPECT_EQ(states, c.states) << c.level << (c.timedGame ? " in a timed game" : "");
        EXPECT_EQ(level->isWon(), c.won) << c.level;
        // Every road out of play fades the level toward the building.
        EXPECT_EQ(level->getFadeTarget(), 0.0f) << c.level;
    }
}

// The chapter's statistics page pays for "targettime" - "time", the time saved. A level saves only the time a timed
// level had left, never the time it was played or waited on; in an untimed game "time" is each level's play time,
// counted once, and in a timed game the time its clock ran.
TEST_F(GameLevelTest, TheStatisticsSaveOnlyATimedLevelsTimeLeftNeverTheTimeWaited) {
    constexpr float kLevelTime = 6.0f;
    const struct {
        const char* level;
        bool timedGame;
        float waited;
        // Of a timed level's clock as the goal lands.
        float left;
        // Whether the level counts any time at all.
        bool counted;
    } cases[] = {
        {"runlevel", false, 0.0f, 0.0f, true}, {"runlevel", false, 300.0f, 0.0f, true},
        {"timedrun", false, 0.0f, 4.0f, true}, {"timedrun", false, 0.0f, 0.5f, true},
        {"timedrun", true, 0.0f, 4.0f, true},  {"runlevel", true, 300.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.level) + (c.timedGame ? " in a timed game" : " in an untimed game") +
                                  ", " + std::to_string(static_cast<int>(c.waited)) + " s waited";
        m_hud.timer = std::string(c.level) == "timedrun";
        m_hud.landed = 0.0f;
        m_mode.modeClass.timedMode = c.timedGame;
        m_manager.stats.clear();
        const engine::Ref<GameLevel> level = make(c.level);
        ASSERT_TRUE(toPlay(*level)) << label;
        for (float t = 0.0f; t < c.waited; t += 0.25f) {
            level->update(0.25f);
        }
        if (m_hud.timer) {
            m_hud.elapsed = kLevelTime - c.left;
        }
        fillTheScale();
        const std::vector<Entered> entered = playToDone(*level);
        ASSERT_TRUE(level->isDone()) << label;
        float time = 0.0f;
        float target = 0.0f;
        for (const auto& [name, value] : m_manager.stats) {
            time += name == "time" ? value : 0.0f;
            target += name == "targettime" ? value : 0.0f;
        }
        if (!c.counted) {
            EXPECT_EQ(time, 0.0f) << label;
            EXPECT_EQ(target, 0.0f) << label;
            continue;
        }
        // The clock may run one more frame before play ends: the time count reads what is left then.
        const float left = m_hud.timer ? level->timeCountState.timeLeft : 0.0f;
        EXPECT_NEAR(left, c.left, kFrame) << label;
        EXPECT_NEAR(target - time, left, 0.001f) << label << ": the time saved";
        if (c.timedGame) {
            EXPECT_FLOAT_EQ(time, kLevelTime - left) << label << ": the time its clock ran";
        } else {
            // The play time as the cool-down ended: when the level entered the state after it.
            ASSERT_GE(entered.size(), 2u) << label;
            EXPECT_EQ(entered[0].state, "cooldown") << label;
            EXPECT_FLOAT_EQ(time, entered[1].playTime) << label << ": the time played, once";
            EXPECT_GE(time, c.waited) << label;
        }
    }
}

TEST_F(GameLevelTest, WithoutAStateTheLevelIsDoneAndSelfDestructsOnce) {
    engine::Ref<GameLevel> level = make("runlevel");
    level->switchState(nullptr);
    EXPECT_TRUE(level->isDone());
    EXPECT_TRUE(level->isPlayOver());
    EXPECT_TRUE(level->isBeforeTally());
    EXPECT_FALSE(level->isClickFrenzy());
    EXPECT_FALSE(level->isPlayingNormally());

    level->selfDestruct();
    const int held = level->getRefCount();
    level->selfDestruct();
    EXPECT_EQ(level->getRefCount(), held);
    EXPECT_EQ(stateName(*level), "selfdestruct");
    engine::UpdateContext ctx;
    ctx.dt = kFrame;
    for (int i = 0; i < 64 * 5 && level->getRefCount() > 1; ++i) {
        m_engine.updateSignal.emit(&ctx);
    }
    EXPECT_EQ(level->getRefCount(), 1);
    EXPECT_EQ(level->getFadeLevel(), 0.0f);
}

TEST_F(GameLevelTest, ClassChoiceFollowsLimitersNeverlimitAndCooldowns) {
    const engine::Ref<GameLevel> level = make("limitlevel");
    CellClass* const glob = ::getDataClass<CellClass>("glob");
    const struct {
        int globs;
        int cooldown;
        const char* requested;
        bool ignoreCooldowns;
        const char* chosen;
    } cases[] = {
        {0, 0, "Glob", false, "glob"},   {2, 0, "glob", false, "glob"},
        {3, 0, "glob", false, "normal"}, {3, 0, "globby", false, "globby"},
        {0, 2, "glob", false, "globby"}, {0, 2, "glob", true, "glob"},
        {3, 2, "glob", false, "normal"}, {0, 0, "nosuchclass", false, "nosuchclass"},
    };
    for (const auto& c : cases) {
        std::vector<engine::Ref<IPotContents>> globs;
        for (int i = 0; i < c.globs; ++i) {
            globs.emplace_back(level->buildCell("glob", "normal", "03")->asPotContents());
        }
        level->setCooldownLeft(glob, c.cooldown);
        EXPECT_EQ(level->chooseCellClass(c.requested, c.ignoreCooldowns), c.chosen)
            << c.requested << " with " << c.globs << " globs, cooldown " << c.cooldown;
        for (const engine::Ref<IPotContents>& made : globs) {
            level->removeCell(made->asGameCell());
        }
    }
    // A cell pending a switch into the class counts like a live one.
    for (int i = 0; i < 3; ++i) {
        level->incClassCount("glob");
    }
    level->setCooldownLeft(glob, 0);
    EXPECT_EQ(level->getClassCount(glob), 3);
    EXPECT_EQ(level->chooseCellClassNoCooldown("glob"), "normal");
    level->decClassCount("glob");
    EXPECT_EQ(level->chooseCellClassNoCooldown("glob"), "glob");
}

TEST_F(GameLevelTest, EnergyCellsBeyondDesiredEndpointsBecomeNormal) {
    const engine::Ref<GameLevel> level = make("runlevel");
    EXPECT_EQ(level->chooseCellClass("red0", false), "red0");
    keep(level->buildCell("green0", "normal", "0"));
    keep(level->buildCell("green0", "normal", "0"));
    EXPECT_EQ(level->getEnergyCells().size(), 6u);
    EXPECT_EQ(level->chooseCellClass("red0", false), "normal");
    EXPECT_EQ(level->chooseCellClass("Green0", false), "normal");
    // The first fill and the pots' own switches pass by the limits.
    level->setLimitsEnabled(false);
    EXPECT_NE(keep(level->createCell("green0", "normal", "0", false)), nullptr);
    level->setLimitsEnabled(true);
    m_loose.clear();
}

// A cell class named by the level's rules or pools that no file defines: the level and its file tell where to look.
TEST_F(GameLevelTest, AnUnknownCellClassIsADataErrorNamingTheLevelAndItsFile) {
    const engine::Ref<GameLevel> level = make("runlevel");
    std::string error;
    try {
        level->buildCell("nosuchclass", "normal", "0");
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error.rfind("LEVEL \"runlevel\": CELL CLASS \"nosuchclass\" DOES NOT EXIST\nXML File: ", 0), 0u) << error;
}

TEST_F(GameLevelTest, LimitersThatConvertIntoEachOtherAreADataErrorNamingTheCycle) {
    const engine::Ref<GameLevel> level = make("cyclelevel");
    try {
        level->chooseCellClass("blob", false);
        ADD_FAILURE() << "the cycle went unnoticed";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("blob -> globby -> blob"), std::string::npos) << error.what();
    }
}

TEST_F(GameLevelTest, LimitedPathIdsAreRedrawnThenFallBack) {
    const engine::Ref<GameLevel> level = make("limitlevel");
    const struct {
        const char* text;
        bool limit;
        const char* digits;
    } cases[] = {
        // "03" stands once on the board already (0,1), so it is at its maximum of 1; "12" is never allowed.
        {"03", true, "45"},
        // Limits are kept by the digits in rotation order; a text written otherwise is no key and passes.
        {"30", true, "30"},
        {"12", true, "45"},
        {"12", false, "12"},
        // "14" is "03" turned by one side, so it is limited with it; "024" has no limit.
        {"14", true, "45"},
        {"024", true, "024"},
        // The board's pool draws "03" or a turned "024"; the redraws reach the turned one.
        {"default", true, "135"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level->resolvePathId(c.text, c.limit).getDigits(), c.digits) << c.text;
    }
}

TEST_F(GameLevelTest, LimitersByNameKeepTheSmallerMaximum) {
    const engine::Ref<GameLevel> level = make("runlevel");
    const size_t before = level->getLimiters().size();
    AutoCellLimiterClass* const first = level->getLimiter("glob", 7, "blob");
    AutoCellLimiterClass* const second = level->getLimiter("glob", 5, "normal");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->max, 5);
    EXPECT_EQ(second->convertToClass, "blob");
    EXPECT_EQ(level->getLimiter("glob", 9, "normal")->max, 5);
    EXPECT_EQ(level->getLimiters().size(), before + 1);
}

TEST_F(GameLevelTest, BooksFollowSpawningCrushingAndFalling) {
    const engine::Ref<GameLevel> level = make("runlevel");
    ASSERT_TRUE(toPlay(*level));
    CellClass* const glob = ::getDataClass<CellClass>("glob");

    IGameCell* const spawned = level->spawnNormal("glob", {"__default"});
    ASSERT_NE(spawned, nullptr);
    run(*level, 1.5f);
    EXPECT_EQ(level->getClassCount(glob), 1);
    EXPECT_EQ(level->getAllCells(), cellsInPots(*level));

    // A crushed cell leaves every set; the cells above fall and the pot at the top refills.
    IPot* const pot = level->getBoard()->getPot(1, 1);
    IGameCell* const crushed = pot->getContents()->asGameCell();
    pot->crushContents();
    run(*level, 3.0f);
    EXPECT_EQ(level->getAllCells().count(crushed), 0u);
    EXPECT_EQ(level->getAllCells(), cellsInPots(*level));
    EXPECT_TRUE(level->getBusyCells().empty());
    for (IGameCell* cell : level->getDestructibleCells()) {
        EXPECT_EQ(level->getAllCells().count(cell), 1u);
    }
    for (IGameCell* cell : level->getEnergyCells()) {
        EXPECT_EQ(level->getAllCells().count(cell), 1u);
    }

    // A loose cell that is condemned leaves the books though no pot held it.
    IGameCell* const loose = keep(level->buildCell("glob", "normal", "03"));
    EXPECT_EQ(level->getAllCells().count(loose), 1u);
    level->removeCell(loose);
    EXPECT_EQ(level->getAllCells().count(loose), 0u);
    m_loose.clear();
}

TEST_F(GameLevelTest, PlayFrameSettlesAChangedBoardAndHoldsItUnsettledWhileACellIsBusy) {
    const engine::Ref<GameLevel> level = make("runlevel");
    ASSERT_TRUE(toPlay(*level));
    run(*level, 0.5f);
    level->noteBoardChanged("test");
    level->update(kFrame);
    EXPECT_FALSE(level->isBoardChanged());
    EXPECT_TRUE(level->isQuiet());
    // A busy cell keeps the board unsettled: not quiet, no frenzy.
    IGameCell* const busy = *level->getAllCells().begin();
    level->setCellBusy(busy, true);
    level->update(kFrame);
    EXPECT_FALSE(level->isQuiet());
    EXPECT_FALSE(m_hud.frenzyAllowed);
    EXPECT_FALSE(level->isObjectSetEmpty());
    level->setCellBusy(busy, false);
    bool settledAgain = false;
    for (int i = 0; i < 64 * 3 && !settledAgain; ++i) {
        level->update(kFrame);
        settledAgain = m_hud.frenzyAllowed && level->isObjectSetEmpty();
    }
    EXPECT_TRUE(settledAgain);
}

TEST_F(GameLevelTest, RandomPotsAddEveryPotOnceWhenAskedForMore) {
    const engine::Ref<GameLevel> level = make("runlevel");
    for (int seed = 1; seed <= 20; ++seed) {
        engine::srand(static_cast<uint32_t>(seed));
        std::set<IPot*> chosen;
        EXPECT_EQ(level->chooseRandomPots(25, chosen, nullptr, nullptr), 20);
        EXPECT_EQ(chosen.size(), 20u);
    }
}

TEST_F(GameLevelTest, ResultLineCountsInFloatingPoint) {
    const engine::Ref<GameLevel> level = make("runlevel");
    EXPECT_EQ(level->takeResultString(), "8\t0\t0\t0\t0\t0.000000\t0.000000\t0.000000\t");
}

// A cell class that announces its going and starts a cool-down of three turns when one of its cells leaves the level.
std::string popperItems() {
    return "<cellclass name='popper' baseclass='normal' midaspopevent='popped'/>"
           "<gamelevel name='poplevel' baseclass='runlevel'><cellcooldown class='popper' cooldownturns='3'/>"
           "</gamelevel>";
}

class LeavingCellTest : public GameLevelTest {
protected:
    LeavingCellTest() : GameLevelTest(popperItems()) {}
    int pops() const {
        return static_cast<int>(std::count(m_manager.midasEvents.begin(), m_manager.midasEvents.end(), "popped"));
    }
};

// A cell leaves its level once: a cell condemned on the board and destroyed later is not taken out again (no
// second announcement, its class's cool-down left as the turns since made it); a cell destroyed without being
// condemned takes itself out.
TEST_F(LeavingCellTest, ACellLeavesItsLevelOnce) {
    const struct {
        const char* what;
        bool condemned;
        int cooldownAfterRelease;
    } cases[] = {
        {"condemned on the board, then let go", true, 1},
        {"let go without being condemned", false, 3},
    };
    const engine::Ref<GameLevel> level = make("poplevel");
    ASSERT_TRUE(toPlay(*level));
    CellClass* const popper = ::getDataClass<CellClass>("popper");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager.midasEvents.clear();
        IGameCell* const cell = level->buildCell("popper", "normal", "03");
        ASSERT_NE(cell, nullptr);
        engine::Ref<IPotContents> held(cell->asPotContents());
        if (c.condemned) {
            IPot* const pot = level->getBoard()->getPot(1, 1);
            pot->asHostPot()->switchContentsFade100000(held.get());
            run(*level, 0.5f);
            ASSERT_EQ(pot->getContents(), held.get());
            pot->crushContents();
            EXPECT_NE(pot->getContents(), held.get());
            EXPECT_EQ(pops(), 1);
            EXPECT_EQ(level->getCooldownLeft(popper), 3);
        }
        // Turns pass before the last reference goes.
        level->setCooldownLeft(popper, 1);
        held = nullptr;
        EXPECT_EQ(pops(), 1);
        EXPECT_EQ(level->getCooldownLeft(popper), c.cooldownAfterRelease);
        EXPECT_EQ(level->getAllCells().count(cell), 0u);
    }
}

} // namespace
} // namespace gametest
