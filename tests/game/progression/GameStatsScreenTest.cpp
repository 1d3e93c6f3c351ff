// The statistics screen's timeline on a small layout and a recording game manager: count lengths (count time, count
// speed, a speed of 0, values below 1, a division by 0), the fail, medal and final events, the medal image's delay,
// the fixed steps and the total.
#include "game/progression/GameStatsScreen.h"

#include "data/classes/GameStatsClasses.h"
#include "engine/Ref.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/tools/PixelFont.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

// Each test builds its screen from m_class, so statistics and fields must be set before
// makeScreen. The tests read the events the screen fired from m_manager.
class GameStatsScreenTest : public testing::Test {
protected:
    GameStatsScreenTest() {
        m_engine.setLooseFiles(true);
        // count and total are the text items that statistics and the score attach to. medal is the
        // rect the medal tests show and hide. No test here attaches statstitle.
        m_engine.addFile(
            "layouts/stats.xml",
            "<screen><text name=\"count\" font=\"fonts/any.xml\"/><text name=\"total\" font=\"fonts/any.xml\"/>"
            "<text name=\"statstitle\"/><rect name=\"medal\"/></screen>");
        m_class = new GameStatsScreenClass();
        m_class->layout = "layouts/stats.xml";
        // The total is shown in the total text, and it is reported under the final event name that
        // every test expects last.
        m_class->scoreAttach = "total";
        m_class->finalScoreEvent = "final";
    }

    // A statistic shown and scored with constant values (operands that read as numbers).
    DisplayStatDesc& addStat(const std::string& display, const std::string& score) {
        DisplayStatDesc stat;
        // Every statistic added here counts into the same count text and reports a failure under
        // the name fail.
        stat.layoutAttach = "count";
        stat.failScoreEvent = "fail";
        // __display holds the value that is counted on screen and __score holds the value that is
        // scored. Both are literal numbers in operand1, so no other entry is read.
        GameStatsScreenClass::numberEntry(stat, "__display").operand1 = display;
        GameStatsScreenClass::numberEntry(stat, "__score").operand1 = score;
        m_class->displayStats.push_back(stat);
        // The returned reference points into displayStats and lasts only until that vector grows
        // or is cleared. The count-length test takes a fresh one after each clear.
        return m_class->displayStats.back();
    }

    Ref<GameStatsScreen> makeScreen() {
        Ref<GameStatsScreen> screen(new GameStatsScreen(m_class.get()));
        // The timeline only moves while playing: after stop, advance changes nothing until play is
        // called again.
        screen->play();
        return screen;
    }

    // Collects the names of the manager's recorded events in the order they were fired.
    std::vector<std::string> firedNames() const {
        std::vector<std::string> names;
        for (const testsupport::FakeGameMgr::Fired& fired : m_manager.fired) {
            names.push_back(fired.names);
        }
        return names;
    }

    void runToEnd(GameStatsScreen& screen) {
        // The run is capped at 100000 frames of 0.05 s, which is 5000 s. A timeline that never
        // finishes therefore fails the assertion instead of hanging. ASSERT_TRUE here returns only
        // from this helper, so the calling test goes on to its checks.
        for (int i = 0; i < 100000 && !screen.isFinished(); ++i) {
            screen.advance(0.05f);
        }
        ASSERT_TRUE(screen.isFinished());
    }

    testsupport::TestEngine m_engine;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameMgr m_manager;
    Ref<GameStatsScreenClass> m_class;
};

// Every expected delay is the count length plus the 0.01 that the one-step cases show on their
// own.
TEST_F(GameStatsScreenTest, CountLengthsFollowTheCountTimeOrTheSpeedAndAlwaysFinish) {
    struct Case {
        std::string display;
        std::string score;
        float countTime;
        float countSpeed;
        float expectedLength;
        bool fails;
    };
    // In the first row, countTime 2 sets the length to 2 + 0.01. In the second there is no
    // countTime, so the length is the display value over the speed, 50 / 10 = 5, giving 5.01.
    const std::vector<Case> cases{
        {"50", "50", 2.0f, 1.0f, 2.01f, false},
        {"50", "7", 0.0f, 10.0f, 5.01f, false},
        // A speed of 0 or less counts nothing: one step, and the fail event.
        {"50", "7", 0.0f, 0.0f, 0.01f, true},
        {"50", "7", 0.0f, -3.0f, 0.01f, true},
        // Values below 1 in magnitude count in one step and fire the fail event as the count starts.
        {"0.5", "7", 2.0f, 1.0f, 0.01f, true},
        {"50", "0.9", 2.0f, 1.0f, 0.01f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display + " " + c.score + " " + std::to_string(c.countSpeed));
        // The fixture is shared by all cases, so the statistics and the recorded events are
        // cleared before each round's addStat.
        m_class->displayStats.clear();
        m_manager.fired.clear();
        DisplayStatDesc& stat = addStat(c.display, c.score);
        stat.countTime = c.countTime;
        stat.countSpeed = c.countSpeed;
        // With 10 points per unit, a score of 7 totals 70, 50 totals 500, and 0.9 floors to 0 for
        // a total of 0.
        stat.pointsPerScoreUnit = 10.0f;
        const Ref<GameStatsScreen> screen = makeScreen();
        runToEnd(*screen);
        // Once the run ends, doingStatState.delay is compared with the single statistic's count
        // length.
        EXPECT_NEAR(screen->doingStatState.delay, c.expectedLength, 1e-4);
        const std::vector<std::string> expected =
            c.fails ? std::vector<std::string>{"fail", "final"} : std::vector<std::string>{"final"};
        EXPECT_EQ(firedNames(), expected);
        // The total is pointsperscoreunit times the floor of the score, also for a failed count.
        EXPECT_EQ(screen->getTotal(), 10.0f * std::floor(std::stof(c.score)));
        // The last fired event is final, and its value is the total as an int, for example 70 for
        // a score of 7.
        EXPECT_EQ(m_manager.fired.back().value, static_cast<int>(screen->getTotal()));
    }
}

TEST_F(GameStatsScreenTest, ADivisionByZeroInAnOperandCountsAsZero) {
    // Display and score both name the entry ratio instead of a literal number, so both read its
    // division's result. A result of 0 gives a total of 3 * 0 and, being below 1, fires fail
    // before final.
    DisplayStatDesc& stat = addStat("ratio", "ratio");
    StatNumberDesc& ratio = GameStatsScreenClass::numberEntry(stat, "ratio");
    ratio.operand1 = "5";
    ratio.operand2 = "";
    ratio.operation = &floatdivide::instance();
    stat.pointsPerScoreUnit = 3.0f;
    const Ref<GameStatsScreen> screen = makeScreen();
    runToEnd(*screen);
    EXPECT_EQ(screen->getTotal(), 0.0f);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"fail", "final"}));
}

TEST_F(GameStatsScreenTest, AMedalIsWonAtItsThresholdAndItsImageShowsAfterItsDelay) {
    // The count runs from 0 to 30 over 1.01 s. The threshold 15 is half of 30, so the medal is won
    // about 0.505 s into the count.
    DisplayStatDesc& stat = addStat("30", "30");
    stat.countTime = 1.0f;
    stat.medalAttach = "medal";
    stat.medalScoreEvent = "medalwon";
    stat.medalThreshold = "15";
    stat.medalImageDelay = 0.5f;
    const Ref<GameStatsScreen> screen = makeScreen();
    engine::Component* const medal = screen->getComponent("medal", true);
    ASSERT_NE(medal, nullptr);
    // The medal starts hidden: kFlagVisible is among its suppressed flags.
    EXPECT_NE(medal->suppressedFlags & engine::kFlagVisible, 0u);
    // 0.5 s opening delay, then about half of the 1.01 s count.
    float time = 0.0f;
    // Frames of 0.05 s run until the first event, with a 5 s cap. time therefore overshoots the
    // moment of winning by at most one frame.
    while (firedNames().empty() && time < 5.0f) {
        screen->advance(0.05f);
        time += 0.05f;
    }
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"medalwon"}));
    EXPECT_NEAR(time, 0.5f + 0.505f, 0.1f);
    // 0.4 s after the win is shorter than the 0.5 s medalImageDelay, so the image stays hidden.
    // The next 0.2 s passes the delay, and the flag clears.
    screen->advance(0.4f);
    EXPECT_NE(medal->suppressedFlags & engine::kFlagVisible, 0u);
    screen->advance(0.2f);
    EXPECT_EQ(medal->suppressedFlags & engine::kFlagVisible, 0u);
}

// Although the count reaches 30, only final fires and no medalwon appears.
TEST_F(GameStatsScreenTest, AMedalThresholdOfZeroIsNeverWon) {
    DisplayStatDesc& stat = addStat("30", "30");
    stat.medalAttach = "medal";
    stat.medalScoreEvent = "medalwon";
    stat.medalThreshold = "";
    const Ref<GameStatsScreen> screen = makeScreen();
    runToEnd(*screen);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"final"}));
}

TEST_F(GameStatsScreenTest, StepsAreFixedAndTheRestCarriesToTheNextFrame) {
    addStat("30", "30");
    const Ref<GameStatsScreen> screen = makeScreen();
    // Exactly one step's time runs no step; a little more runs one.
    screen->advance(GameStatsScreen::kStep);
    EXPECT_EQ(screen->delayState.elapsed, 0.0f);
    screen->advance(0.001f);
    EXPECT_NEAR(screen->delayState.elapsed, GameStatsScreen::kStep, 1e-6);
    // Paused, nothing moves; play resumes.
    screen->stop();
    EXPECT_FALSE(screen->isPlaying());
    screen->advance(1.0f);
    EXPECT_NEAR(screen->delayState.elapsed, GameStatsScreen::kStep, 1e-6);
    screen->play();
    EXPECT_TRUE(screen->isPlaying());
}

// Even with no statistics the timeline runs to its end, fires final and stops playing.
TEST_F(GameStatsScreenTest, AScreenWithoutStatisticsGoesStraightToItsFinalEvent) {
    const Ref<GameStatsScreen> screen = makeScreen();
    runToEnd(*screen);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"final"}));
    EXPECT_FALSE(screen->isPlaying());
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

// The screen drawn headless in the middle of its second statistic (the first counted, its medal shown) and when
// done, against golden pictures.
class GameStatsScreenPictureTest : public testing::Test {
protected:
    // The font has glyphs only for the digits, comma and colon. It is registered under the name
    // pixel that the layout's text items use.
    GameStatsScreenPictureTest() : m_font(toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("0123456789,:"), 32)) {
        m_engine.fontCache.insert("pixel", m_font.get());
        m_engine.setLooseFiles(true);
        // The 120 by 50 layout has a dark backdrop, coins and time rows, the medal rect at the
        // right and the total underneath.
        m_engine.addFile("layouts/stats.xml", R"(<screen><rect bounds="0,0,120,50" color="20,20,60"/>)"
                                              R"(<text name="coins" font="pixel" x="10" y="6" string=""/>)"
                                              R"(<text name="time" font="pixel" x="10" y="20" string=""/>)"
                                              R"(<rect name="medal" bounds="90,6,104,20" color="230,190,40"/>)"
                                              R"(<text name="total" font="pixel" x="10" y="36" string=""/></screen>)");
        m_class = new GameStatsScreenClass();
        m_class->layout = "layouts/stats.xml";
        m_class->scoreAttach = "total";
        m_class->finalScoreEvent = "final";
        DisplayStatDesc coins;
        coins.layoutAttach = "coins";
        coins.medalAttach = "medal";
        // The threshold 100 is below both of coins' values, 1250 shown and 125 scored, so the
        // first golden picture has the medal up.
        coins.medalThreshold = "100";
        coins.countTime = 1.0f;
        coins.pointsPerScoreUnit = 10.0f;
        GameStatsScreenClass::numberEntry(coins, "__display").operand1 = "1250";
        GameStatsScreenClass::numberEntry(coins, "__score").operand1 = "125";
        m_class->displayStats.push_back(coins);
        DisplayStatDesc time;
        time.layoutAttach = "time";
        time.countTime = 2.0f;
        // The finished total is 10 * 125 + 5 * 80 = 1650.
        time.pointsPerScoreUnit = 5.0f;
        GameStatsScreenClass::numberEntry(time, "__display").operand1 = "80";
        GameStatsScreenClass::numberEntry(time, "__score").operand1 = "80";
        m_class->displayStats.push_back(time);
    }

    void expectGolden(GameStatsScreen& screen, const std::string& name) {
        // The screen's tree is drawn at the layout's 120 by 50 over black.
        const auto picture = testsupport::renderTree(&screen, 120, 50, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/progression/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    testsupport::PixelTestEngine m_engine;
    engine::Ref<engine::Font> m_font;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameMgr m_manager;
    Ref<GameStatsScreenClass> m_class;
};

TEST_F(GameStatsScreenPictureTest, TheScreenMatchesItsGoldenPicturesWhileCountingAndWhenDone) {
    const Ref<GameStatsScreen> screen(new GameStatsScreen(m_class.get()));
    screen->play();
    // 0.5 s opening, 1.01 s of the first count, then one second into the second's 2.01 s.
    for (int i = 0; i < 50; ++i) {
        screen->advance(0.05f);
    }
    expectGolden(*screen, "stats_counting");
    // At most 100 more frames, 5 s, covers the rest of the second count and the final event.
    for (int i = 0; i < 100 && !screen->isFinished(); ++i) {
        screen->advance(0.05f);
    }
    ASSERT_TRUE(screen->isFinished());
    expectGolden(*screen, "stats_done");
}

} // namespace
} // namespace gametest
