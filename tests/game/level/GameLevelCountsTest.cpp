// The level's click frenzy and its counts after play: the frenzy and its 2.0 s cool-down, the perfect frenzy, the
// clicked cells leaving with their cells, the time count's length and exact points, the jackpot count without
// jackpots or a chest, the money count crossing the building's tiers, and the level's screens when their layouts
// are missing.
#include "engine/Exception.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/game/FakeChapter.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

class GameLevelCountsTest : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 64.0f;

    engine::Ref<GameLevel> playing(const std::string& name) {
        engine::Ref<GameLevel> level = make(name);
        for (int i = 0; level && i < 64 * 5 && level->getCurrentState() != &level->playState; ++i) {
            level->update(kFrame);
        }
        return level;
    }
    IGameCell* someCell(GameLevel& level, int index) {
        auto it = level.getDestructibleCells().begin();
        std::advance(it, index);
        return *it;
    }
    static bool shown(const engine::Component* component) {
        return component && (component->suppressedFlags & engine::kFlagVisible) == 0;
    }
    size_t events(const std::string& name) const {
        return static_cast<size_t>(std::count_if(m_manager.fired.begin(), m_manager.fired.end(),
                                                 [&](const auto& event) { return event.names == name; }));
    }
};

TEST_F(GameLevelCountsTest, FrenzyStopsTheClockAndIgnoresClicksInItsCooldownUntilTwoSecondsAfterTheLastStar) {
    m_hud.timer = true;
    const engine::Ref<GameLevel> level = playing("timedrun");
    ASSERT_EQ(level->getCurrentState(), &level->playState);
    m_hud.frenzyStarted.emit();
    EXPECT_EQ(level->getCurrentState(), &level->clickFrenzyState);
    EXPECT_TRUE(level->isClickFrenzy());
    EXPECT_TRUE(level->isQuiet());
    EXPECT_FALSE(m_hud.running);
    const float elapsed = m_hud.elapsed;
    run(*level, 1.0f);
    EXPECT_EQ(m_hud.elapsed, elapsed) << "the level's clock stands still in the frenzy";

    m_hud.frenzyEnded.emit();
    EXPECT_EQ(level->getCurrentState(), &level->clickFrenzyCooldownState);
    EXPECT_FALSE(level->isClickFrenzy());
    EXPECT_FALSE(level->isQuiet());
    // Clicks and the wheel are ignored in the cool-down: no cell starts to turn.
    IPot* const pot = level->getBoard()->getPot(0, 2);
    const engine::Vector2<float> origin = level->getBoard()->getScenePosition();
    const engine::Vector2<float> local = pot->asObject()->getPosition();
    const engine::Vector2<int> at(static_cast<int>(std::floor(origin.x) + local.x),
                                  static_cast<int>(std::floor(origin.y) + local.y));
    level->onMouseDown(at, 0);
    level->onMouseWheel(at, 120);
    EXPECT_TRUE(level->getBusyCells().empty());

    struct Step {
        float until;
        const char* state;
        bool exploded;
    };
    const Step steps[] = {{1.25f, "frenzycooldown", false}, {1.95f, "frenzycooldown", true}, {2.05f, "play", true}};
    float t = 0.0f;
    for (const Step& step : steps) {
        for (; t < step.until; t += kFrame) {
            level->update(kFrame);
        }
        EXPECT_EQ(stateName(*level), step.state) << "at " << step.until << " s";
        const bool burst = std::any_of(m_app.sounds.begin(), m_app.sounds.end(),
                                       [](const auto& sound) { return sound.name == "pathexplode13+"; });
        EXPECT_EQ(burst, step.exploded) << "at " << step.until << " s";
    }
}

TEST_F(GameLevelCountsTest, UntimedLevelLeavesTheTimerStoppedAfterTheCooldown) {
    const engine::Ref<GameLevel> level = playing("runlevel");
    m_hud.frenzyStarted.emit();
    m_hud.frenzyEnded.emit();
    run(*level, 2.1f);
    EXPECT_EQ(level->getCurrentState(), &level->playState);
    EXPECT_FALSE(m_hud.running);
}

TEST_F(GameLevelCountsTest, PerfectFrenzyNeedsEveryDestructibleCellOnceAndRepeatsOnLaterClicks) {
    const engine::Ref<GameLevel> level = playing("runlevel");
    m_hud.frenzyStarted.emit();
    const size_t target = level->getDestructibleCells().size();
    ASSERT_GT(target, 2u);
    // The first cell twice and every other cell but the last: one short of perfect.
    level->onFrenzyCellClicked(someCell(*level, 0));
    for (size_t i = 0; i + 1 < target; ++i) {
        level->onFrenzyCellClicked(someCell(*level, static_cast<int>(i)));
    }
    EXPECT_EQ(level->getClickedCells().size(), target - 1);
    EXPECT_EQ(events("perfectclickfrenzy"), 0u);
    EXPECT_EQ(m_hud.introDones, static_cast<int>(target));

    level->onFrenzyCellClicked(someCell(*level, static_cast<int>(target - 1)));
    EXPECT_EQ(events("perfectclickfrenzy"), 1u);
    EXPECT_EQ(events("perfectclickfrenzyabspos"), 1u);
    level->onFrenzyCellClicked(someCell(*level, 0));
    EXPECT_EQ(events("perfectclickfrenzy"), 2u);
    EXPECT_EQ(std::count(m_hud.calls.begin(), m_hud.calls.end(), "fastDrain 0.75"), 2);
    const auto& at = std::find_if(m_manager.fired.begin(), m_manager.fired.end(),
                                  [](const auto& event) { return event.names == "perfectclickfrenzyabspos"; });
    EXPECT_EQ(at->position.x, 500.0f);
    EXPECT_EQ(at->position.y, 300.0f);
}

TEST_F(GameLevelCountsTest, ClickedCellThatLeavesTheLevelIsForgotten) {
    const engine::Ref<GameLevel> level = playing("runlevel");
    m_hud.frenzyStarted.emit();
    IGameCell* const cell = someCell(*level, 0);
    level->onFrenzyCellClicked(cell);
    level->onFrenzyCellClicked(someCell(*level, 1));
    const engine::Ref<IPotContents> hold(cell->asPotContents());
    level->removeCell(cell);
    EXPECT_EQ(level->getClickedCells().count(cell), 0u);
    EXPECT_EQ(level->getClickedCells().size(), 1u);
    m_hud.frenzyEnded.emit();
    run(*level, 2.1f);
    EXPECT_TRUE(level->getClickedCells().empty());
}

TEST(TimeCountDuration, GrowsWithTheTimeLeft) {
    const std::pair<float, float> cases[] = {{0.0f, 0.5f},  {8.0f, 0.5f},  {10.0f, 0.5f}, {10.5f, 1.0f},
                                             {15.0f, 1.0f}, {16.0f, 2.0f}, {30.0f, 2.0f}, {31.0f, 3.0f}};
    for (const auto& [left, duration] : cases) {
        EXPECT_EQ(GameLevel::LevelTimeCountState::durationFor(left), duration) << left << " s left";
    }
}

// The remaining time pays "pointspersecond" per second in whole points, times the multiplier; what the whole parts
// leave over pays one multiplier more at the end.
TEST_F(GameLevelCountsTest, TimeCountPaysTheRemainingTimeExactlyWithTheCarriedRemainder) {
    struct Case {
        float left;
        float multiplier;
        float speedUp;
        int points;
        // Thirds of a frame leave a float remainder that may pay one point more.
        int slack;
        float lasts;
        // The time counted, in minutes and seconds as every time of the game.
        const char* shown;
    };
    const Case cases[] = {{8.0f, 1.0f, 1.0f, 8, 0, 0.5f, "0:08"},
                          {4.5f, 1.0f, 1.0f, 5, 0, 0.5f, "0:05"},
                          {4.5f, 2.0f, 1.0f, 10, 0, 0.5f, "0:05"},
                          {31.0f, 1.0f, 1.0f, 31, 1, 3.0f, "0:31"},
                          {31.0f, 1.0f, 5.0f, 31, 1, 0.6f, "0:31"}};
    for (const Case& c : cases) {
        m_hud.timer = true;
        const engine::Ref<GameLevel> level = make("timedrun");
        m_hud.total = 40.0f;
        m_hud.elapsed = 40.0f - c.left;
        m_manager.score = 0;
        m_manager.scoreMultiplier = c.multiplier;
        level->switchState(&level->timeCountState);
        GameLevel::LevelTimeCountState& count = level->timeCountState;
        EXPECT_EQ(count.countDuration, GameLevel::LevelTimeCountState::durationFor(c.left));
        TextItem* const counted = count.getScreen()->getTextItem("timestring", true);
        ASSERT_NE(counted, nullptr);
        EXPECT_EQ(counted->getString(), "0:00");
        if (c.speedUp > 1.0f) {
            count.onAction("ok");
        }
        // The screen has faded in: counting starts.
        count.onLayoutShown();
        float t = 0.0f;
        while (count.countTime < count.countDuration && t < 10.0f) {
            level->update(kFrame);
            t += kFrame;
        }
        EXPECT_NEAR(t, c.lasts, kFrame) << c.left << " s left, speed " << c.speedUp;
        EXPECT_GE(m_manager.score, c.points) << c.left << " s left, multiplier " << c.multiplier;
        EXPECT_LE(m_manager.score, c.points + c.slack) << c.left << " s left, multiplier " << c.multiplier;
        EXPECT_EQ(m_hud.timerProgress, 1.0f);
        EXPECT_EQ(counted->getString(), c.shown);
        m_manager.currentLevel = nullptr;
    }
}

TEST_F(GameLevelCountsTest, TimeCountGrowsAStarOnEachBonusTickAndEndsWithTheChooser) {
    m_hud.timer = true;
    const engine::Ref<GameLevel> level = make("timedrun");
    m_hud.total = 6.0f;
    m_hud.elapsed = 2.0f;
    level->switchState(&level->timeCountState);
    EXPECT_NE(std::find(m_hud.calls.begin(), m_hud.calls.end(), "timer counts bonus"), m_hud.calls.end());
    m_hud.bonusTick.emit();
    EXPECT_EQ(m_manager.growStars.size(), 1u);
    level->timeCountState.onLayoutShown();
    run(*level, 2.0f);
    EXPECT_NE(level->getCurrentState(), &level->timeCountState);
    m_hud.bonusTick.emit();
    EXPECT_EQ(m_manager.growStars.size(), 1u) << "the tick is let go with the count";
}

// The jackpot count shows its screen and waits for it only with jackpots and a chest on the HUD to open; without
// either it passes in its first update, without its screen and without a jackpot event.
TEST_F(GameLevelCountsTest, JackpotCountPassesAtOnceWithoutJackpotsOrAChest) {
    const struct {
        const char* level;
        bool chest;
        bool counts;
    } cases[] = {
        {"chestlevel", true, false}, // no jackpots
        {"fulllevel", false, false}, // five jackpots, no chest
        {"fulllevel", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.chest ? " with a chest" : " without a chest"));
        m_hud.chest = c.chest;
        const engine::Ref<GameLevel> level = make(c.level);
        EXPECT_EQ(level->getJackpots() > 0, std::string(c.level) == "fulllevel");
        const size_t pushes = m_app.pushes.size();
        m_manager.fired.clear();
        level->switchState(&level->jackpotCountState);
        EXPECT_EQ(m_app.pushes.size(), pushes + (c.counts ? 1u : 0u));
        level->update(kFrame);
        EXPECT_EQ(level->getCurrentState() == &level->jackpotCountState, c.counts);
        EXPECT_EQ(events("jackpot"), 0u);
    }
    m_hud.chest = true;
}

// Coins worth 16 against a goal of 8 reach the second of three tiers (thresholds 10, 14 and 20 on a bar of 400
// pixels at 0, 132 and 264): the bar stops a third of the way to the third. The walls and the roof are rectangles
// that stretch to the next tier and to the bar's end; only the tiers the bar passes give their world points, and
// only those with an award name and points above 0. A rank without a scoring event fires none.
TEST_F(GameLevelCountsTest, MoneyCountFillsTheBarAcrossTheTiersAndWaitsForAnAction) {
    m_host.buildingTier = "hut";
    struct Rank {
        const char* name;
        int threshold;
        const char* award;
        int points;
        const char* event;
    };
    for (const Rank& r : {Rank{"hutbase", 10, "", 5, "hutbaseevent"}, Rank{"hutwalls", 14, "hutwork", 8, ""},
                          Rank{"hutroof", 20, "hutwork", 12, "hutroofevent"}}) {
        BuildingTierRank rank;
        rank.rankName = r.name;
        rank.value = r.threshold;
        rank.meterZone = r.name;
        rank.scoreEvent = r.event;
        rank.tierId = r.award;
        rank.worldPoints = r.points;
        m_host.ranks.insert(rank);
    }
    const engine::Ref<VelmarisChapterClass> chapterClass(new VelmarisChapterClass());
    const engine::Ref<testsupport::FakeChapter> chapter(new testsupport::FakeChapter(chapterClass.get(), nullptr));
    m_manager.chapter = chapter.get();
    const engine::Ref<GameLevel> level = make("runlevel");
    m_hud.landed = 16.0f;
    m_hud.scaleCoins.assign(16, 1);
    level->switchState(&level->countMoneyState);
    GameLevel::LevelCountMoneyState& count = level->countMoneyState;
    ASSERT_EQ(count.tiers.size(), 3u);
    EXPECT_EQ(count.barLength, 400.0f);
    EXPECT_EQ(count.tiers[1].x, 132);
    EXPECT_NEAR(count.targetX, 132.0f + 132.0f / 3.0f, 0.01f);
    EXPECT_EQ(m_host.buildingRank, "hutwalls");
    EXPECT_EQ(count.barMax, 22.0f);
    const struct {
        const char* item;
        float width;
    } widths[] = {{"hutwalls", 132.0f}, {"hutroof", 136.0f}};
    for (const auto& w : widths) {
        engine::Component* const item = count.getScreen()->getComponent(w.item, true);
        ASSERT_NE(item, nullptr) << w.item;
        EXPECT_FLOAT_EQ(item->getBounds().right - item->getBounds().left, w.width) << w.item;
        EXPECT_FLOAT_EQ(item->getBounds().bottom - item->getBounds().top, 8.0f) << w.item << " keeps its height";
    }

    count.onLayoutShown();
    run(*level, 8.0f);
    EXPECT_EQ(level->getCurrentState(), &level->countMoneyState) << "the count waits for the player";
    EXPECT_TRUE(m_hud.scaleCoins.empty());
    EXPECT_EQ(count.barX, count.targetX);
    EXPECT_EQ(events("hutbaseevent"), 1u);
    EXPECT_EQ(events("hutroofevent"), 0u) << "the roof's tier lies beyond the bar";
    EXPECT_EQ(events(""), 0u) << "the walls' rank names no event";
    EXPECT_EQ(level->getCoinCounts().at(1), 16);
    // The coins counted, and the words of the rank the bar reached alone.
    EXPECT_EQ(count.getScreen()->getTextItem("coinscounted", true)->getString(), "16");
    for (const char* rank : {"hutbase", "hutwalls", "hutroof"}) {
        const engine::Component* const words = count.getScreen()->getComponent(std::string("reached") + rank, true);
        ASSERT_NE(words, nullptr) << rank;
        EXPECT_EQ((words->suppressedFlags & engine::kFlagVisible) == 0, std::string(rank) == "hutwalls") << rank;
    }
    EXPECT_FALSE(count.starGrown);
    const std::vector<std::pair<std::string, int>> awarded = {{"hutwork", 8}};
    EXPECT_EQ(chapter->worldPoints, awarded);

    count.onAction("ok");
    run(*level, 1.0f);
    EXPECT_NE(level->getCurrentState(), &level->countMoneyState);
}

// The words beside the count agree with its number: one coin is "coin counted", none and two are "coins counted".
TEST_F(GameLevelCountsTest, MoneyCountWordsOneCoinApartFromAnyOtherNumber) {
    const struct {
        int coins;
        bool one;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        const engine::Ref<GameLevel> level = make("runlevel");
        m_hud.landed = static_cast<float>(c.coins);
        m_hud.scaleCoins.assign(static_cast<size_t>(c.coins), 1);
        level->switchState(&level->countMoneyState);
        GameLevel::LevelCountMoneyState& count = level->countMoneyState;
        count.onLayoutShown();
        run(*level, 8.0f);
        ASSERT_EQ(count.coinsCounted, c.coins);
        GenericScreen* const screen = count.getScreen();
        EXPECT_EQ(screen->getTextItem("coinscounted", true)->getString(), std::to_string(c.coins));
        EXPECT_EQ(shown(screen->getComponent("coincountedword", true)), c.one);
        EXPECT_EQ(shown(screen->getComponent("coinscountedword", true)), !c.one);
    }
}

TEST(MoneyCountTarget, ClampsAndNeverDividesByEqualThresholds) {
    using Tier = GameLevel::LevelCountMoneyState::Tier;
    const std::vector<Tier> tiers = {
        {"a", 10, "", 0, "", 0, ""}, {"b", 10, "", 100, "", 0, ""}, {"c", 20, "", 200, "", 0, ""}};
    struct Case {
        float n;
        float x;
        size_t reached;
    };
    // Goal 0, bar maximum 30 on a bar of 300.
    const Case cases[] = {{0.0f, 0.0f, 0},    {10.0f, 100.0f, 1}, {15.0f, 150.0f, 1}, {20.0f, 200.0f, 2},
                          {25.0f, 250.0f, 2}, {30.0f, 300.0f, 2}, {99.0f, 300.0f, 2}};
    for (const Case& c : cases) {
        size_t reached = 99;
        const float x = GameLevel::LevelCountMoneyState::targetFor(tiers, c.n, 0, 30.0f, 300.0f, reached);
        EXPECT_FLOAT_EQ(x, c.x) << "n = " << c.n;
        EXPECT_EQ(reached, c.reached) << "n = " << c.n;
    }
}

// The level's own layout and the screens its end opens by fixed name are the player's only way through the level:
// one that is missing stops the game, naming the level and the key or screen. The play tip, which the data may
// leave out, is left out with a line in the log, and the level plays on without waiting for it.
TEST_F(GameLevelCountsTest, AMissingScreenOfTheLevelStopsTheGameButAMissingPlayTipIsLeftOut) {
    const char* const gone = "layouts/gone.xml";
    const auto errorOf = [](const std::function<void()>& body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const auto countOf = [this](GameLevel::LevelState& (*state)(GameLevel&), const char* levelName) {
        return [this, state, levelName] {
            const engine::Ref<GameLevel> level = make(levelName);
            m_hud.landed = m_hud.goal;
            level->switchState(&state(*level));
        };
    };
    const struct {
        const char* file;
        std::function<void()> play;
        std::string said;
    } cases[] = {
        {GameLevel::kLevelCompleteLayout,
         countOf([](GameLevel& l) -> GameLevel::LevelState& { return l.coolDownState; }, "runlevel"),
         R"(LEVEL "runlevel", SCREEN "levelcompletebubble": COULD NOT LOAD THE LAYOUT ")" +
             std::string(GameLevel::kLevelCompleteLayout)},
        {"config/screens/postleveltimecounter.xml",
         countOf([](GameLevel& l) -> GameLevel::LevelState& { return l.timeCountState; }, "runlevel"),
         R"(LEVEL "runlevel", SCREEN "postleveltimecounter": COULD NOT LOAD THE LAYOUT )"
         R"("config/screens/postleveltimecounter.xml")"},
        {GameLevel::kJackpotCountLayout,
         countOf([](GameLevel& l) -> GameLevel::LevelState& { return l.jackpotCountState; }, "fulllevel"),
         R"(LEVEL "fulllevel", SCREEN "postleveljackpotcounter": COULD NOT LOAD THE LAYOUT ")" +
             std::string(GameLevel::kJackpotCountLayout)},
        {GameLevel::kCoinMeterLayout,
         countOf([](GameLevel& l) -> GameLevel::LevelState& { return l.countMoneyState; }, "runlevel"),
         R"(LEVEL "runlevel", SCREEN "postlevelcoinmeter": COULD NOT LOAD THE LAYOUT ")" +
             std::string(GameLevel::kCoinMeterLayout)},
        {"layouts/level.xml", [this] { make("runlevel"); },
         R"(LEVEL "runlevel", KEY "levellayoutfile": COULD NOT LOAD THE LAYOUT "layouts/level.xml")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string kept = testsupport::readFile(QUILLAMOOR_FIXTURES "/board/" + std::string(c.file));
        m_engine.removeFile(c.file);
        EXPECT_THAT(errorOf(c.play), testing::HasSubstr(c.said));
        m_engine.addFile(c.file, kept);
        EXPECT_EQ(errorOf(c.play), "") << "with the file back";
    }

    ::getDataClass<GameLevelClass>("runlevel")->levelPlayTip = gone;
    const engine::Ref<GameLevel> level = make("runlevel");
    ASSERT_TRUE(toPlay(*level));
    EXPECT_TRUE(m_manager.modalScreens.empty());
    EXPECT_THAT(m_engine.log,
                testing::HasSubstr(R"(LEVEL "runlevel", KEY "levelplaytip": the layout "layouts/gone.xml")"
                                   R"( could not be loaded; the screen is left out)"));
}

// Tiers at 4, 6 and 8 coins against a goal of 8, on a bar of 300 at 0, 120 and 240: with "bonusstarextravalue" 0 the
// bar's maximum is the last tier's threshold, and a landed count that meets the goal there fills the whole bar, so the
// full bar's star comes; with an extra value the last stretch measures the way to it.
TEST(MoneyCountTarget, TheGoalMetAtTheLastTierFillsTheBarWithoutExtraValue) {
    using Tier = GameLevel::LevelCountMoneyState::Tier;
    const std::vector<Tier> tiers = {
        {"a", 4, "", 0, "", 0, ""}, {"b", 6, "", 120, "", 0, ""}, {"c", 8, "", 240, "", 0, ""}};
    struct Case {
        float extra;
        float n;
        float x;
        size_t reached;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 300.0f, 2},  {0.0f, -1.0f, 180.0f, 1}, {0.0f, -4.0f, 0.0f, 0},    {0.0f, -5.0f, 0.0f, 0},
        {10.0f, 0.0f, 240.0f, 2}, {10.0f, 5.0f, 270.0f, 2}, {10.0f, 10.0f, 300.0f, 2},
    };
    for (const Case& c : cases) {
        size_t reached = 99;
        const float barMax = 8.0f + c.extra - 8.0f;
        const float x = GameLevel::LevelCountMoneyState::targetFor(tiers, c.n, 8, barMax, 300.0f, reached);
        EXPECT_FLOAT_EQ(x, c.x) << "extra " << c.extra << ", n = " << c.n;
        EXPECT_EQ(reached, c.reached) << "extra " << c.extra << ", n = " << c.n;
    }
}

} // namespace
} // namespace gametest
