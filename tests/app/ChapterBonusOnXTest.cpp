// The first chapter's bonus on a real X server, on the road a developer takes to its statistics page, keys typed
// through the X server: Play, the story's first page and the chapter's intro card answered, the switch word, meadow01
// won by Ctrl+N and its counts answered, meadow02 begun and the chapter ended by Ctrl+Shift+N. The road is taken three
// times in one start, each a new game: at once; after some 300 s of game time waited on meadow01 (Ctrl+A twice speeds
// the game up, Ctrl+Shift+S brings it back); and on to the first timed level, meadow04, won after some 20 s of play,
// the chapter ended on the bonus level after it. Every level's play time is counted once as time on the paths, and the
// page pays for a timed level's time left alone: the first two roads earn the same bonus. Everything between is the
// real game's, on a stepped clock and a fixed seed.
#include "game/level/GameLevel.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/shell/IShellApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "tests/app/GameOnX.h"
#include "tools/TextItem.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kBonusSeed = 2026;
// Waits at least this long pass at the speed of Ctrl+A pressed twice from normal.
constexpr float kLongWait = 100.0f;
constexpr float kFastDivisor = 0.0625f;
// A bonus level in the road's plan.
constexpr const char* kBonusLevel = "(bonus level)";

// One road: the levels won by Ctrl+N, each after waiting that many seconds of its play time, and the level the chapter
// is ended on; then what the chapter's statistics page showed and paid, and what the chapter counted.
struct Road {
    Road(std::vector<std::pair<std::string, float>> levels, std::string last)
        : won(std::move(levels)), endedOn(std::move(last)) {}

    std::vector<std::pair<std::string, float>> won;
    std::string endedOn;
    std::string timeShown;
    float bonus = -1.0f;
    float time = 0.0f;
    float targetTime = 0.0f;
    // The time left on the road's timed level as its count read it; 0 without one.
    float timeLeft = 0.0f;
};

// Seconds of a time the page shows as "m:ss"; -1 when it is not one.
int secondsOf(const std::string& shown) {
    int minutes = 0;
    int seconds = 0;
    return std::sscanf(shown.c_str(), "%d:%d", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
}

class ChapterBonusOnXTest : public gametest::FramePlayerFixture {
protected:
    ChapterBonusOnXTest() { engine.updateSignal.connect(this, &ChapterBonusOnXTest::noteTimeCounted); }

    static bool debugMode() { return VelmarisDebugManager::getInstance()->isDebugMode(); }
    static float divisor() { return IShellApp::getInstance()->getGameTimeDivisor(); }
    static GameLevel* boardLevel() {
        VelmarisChapter* const chapter = runningChapter();
        return chapter ? dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get()) : nullptr;
    }

    // Every frame, before the game's update: whenever the chapter's time on the paths has grown since the frame
    // before, it must have grown by the play time of the level in play then, the time it has counted so far.
    void noteTimeCounted(engine::UpdateContext*) {
        VelmarisChapter* const chapter = runningChapter();
        GameStats* const stats = chapter ? chapter->getStats() : nullptr;
        const float time = stats ? stats->getValue("time") : 0.0f;
        GameLevel* const level = boardLevel();
        if (time > m_chapterTime && (!level || std::fabs(time - m_chapterTime - level->getProgress()) > 0.01f)) {
            countedAmiss += " " + chapter->getCurrentLevelName() + " (" + std::to_string(time - m_chapterTime) +
                            " s counted, " + std::to_string(level ? level->getProgress() : -1.0f) + " s played)";
        }
        m_chapterTime = time;
    }

    // Keys sent through the X server as a step; a later step waits for what they do.
    Step press(const std::string& keys) {
        return [this, keys](VelmarisApp&) {
            keysSent = pressKeys(keys) && keysSent;
            return true;
        };
    }

    // One frame of the way on to the level of that name in play (a bonus level as soon as it is there): tips are
    // closed, the level's counts and the screens that wait are answered with Enter, the building's rise is skipped.
    bool walkTo(const std::string& levelName) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisChapter* const chapter = runningChapter();
        if (!game || !chapter) {
            return false;
        }
        if (game->getShownTooltip()) {
            game->dismissAllTooltips();
            return false;
        }
        if (chapter->getState() == &chapter->levelPlayState && chapter->levelPlayState.level) {
            GameLevel* const level = boardLevel();
            if (level ? level->getCurrentState() == &level->playState && chapter->getCurrentLevelName() == levelName
                      : levelName == kBonusLevel) {
                return true;
            }
        }
        if (chapter->getState() == &chapter->levelBuildingState) {
            chapter->skip();
        } else {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        return false;
    }

    // One frame of the chapter's end: its closing screens and pages are answered with Enter until the statistics page
    // has counted, which the player leaves to count; then what it shows and pays is read.
    bool readTheStatisticsPage(Road& road) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisJournal* const journal = game ? game->getJournal() : nullptr;
        for (GenericScreen* const page : journal ? journal->getActivePages() : std::set<GenericScreen*>{}) {
            if (auto* const stats = dynamic_cast<GameStatsScreen*>(page)) {
                if (!stats->isFinished()) {
                    return false;
                }
                const TextItem* const time = stats->getTextItem("timetext", true);
                road.timeShown = time ? time->getString() : std::string("(none)");
                road.bonus = stats->getTotal();
                road.time = stats->getStats()->getValue("time");
                road.targetTime = stats->getStats()->getValue("targettime");
                return true;
            }
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    // A level of the road won by Ctrl+N once it has been played that long; a long wait passes sped up.
    void winAfter(Road& road, const std::string& level, float seconds) {
        steps.push_back([this, level](VelmarisApp&) { return walkTo(level); });
        const bool spedUp = seconds >= kLongWait;
        if (spedUp) {
            steps.push_back(press("key ctrl+a ctrl+a"));
            steps.push_back([](VelmarisApp&) { return divisor() == kFastDivisor; });
        }
        steps.push_back([seconds](VelmarisApp&) { return boardLevel()->getProgress() >= seconds; });
        if (spedUp) {
            steps.push_back(press("key ctrl+shift+s"));
            steps.push_back([](VelmarisApp&) { return divisor() == 1.0f; });
        }
        steps.push_back(press("key ctrl+n"));
        steps.push_back([&road](VelmarisApp&) {
            GameLevel* const level = boardLevel();
            if (level->getCurrentState() == &level->timeCountState) {
                road.timeLeft = level->timeCountState.timeLeft;
            }
            return level->getCurrentState() == &level->timeCountState || (level->isPlayOver() && !level->isTimed());
        });
    }

    // The road from the title to the first chapter's statistics page, and back to the title.
    void takeTheRoad(Road& road) {
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("startstorymode");
            return true;
        });
        // A game kept from the road before is not continued: a new one begins.
        steps.push_back([](VelmarisApp& app) {
            GameMode* const mode = app.getGameMode();
            if (mode && gametest::screenOpaque(mode->checkNewGameState.screen)) {
                mode->checkNewGameState.screen->fireAction("newgame");
            }
            return intoTheChapter(app);
        });
        steps.push_back([this](VelmarisApp&) {
            if (!debugMode()) {
                keysSent = pressKeys("keydown ctrl+shift key t o r n q u i l keyup shift+ctrl") && keysSent;
            }
            return true;
        });
        steps.push_back([](VelmarisApp&) { return debugMode(); });
        for (const auto& [level, seconds] : road.won) {
            winAfter(road, level, seconds);
        }
        steps.push_back([this, &road](VelmarisApp&) { return walkTo(road.endedOn); });
        steps.push_back(press("key ctrl+shift+n"));
        steps.push_back([&road, this](VelmarisApp&) { return readTheStatisticsPage(road); });
        steps.push_back([](VelmarisApp& app) {
            app.returnToTitle(false);
            return true;
        });
        steps.push_back(onTitle);
    }

    bool keysSent = true;
    // The levels whose time on the paths grew by other than their play time.
    std::string countedAmiss;

private:
    float m_chapterTime = 0.0f;
};

TEST_F(ChapterBonusOnXTest, TheChapterBonusPaysTheTimeLeftAndNeverTheTimeWaited) {
    Road atOnce{{{"meadow01", 0.0f}}, "meadow02"};
    Road afterAWait{{{"meadow01", 300.0f}}, "meadow02"};
    Road timed{{{"meadow01", 0.0f}, {"meadow02", 0.0f}, {"meadow03", 0.0f}, {"meadow04", 20.0f}}, kBonusLevel};
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.getUserData()->showTooltips = false;
        return true;
    });
    for (Road* road : {&atOnce, &afterAWait, &timed}) {
        takeTheRoad(*road);
    }
    quitThroughTheDialog();

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    giveUpFrame = 20000;
    if (!runStage(1, kBonusSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_TRUE(keysSent);
    EXPECT_TRUE(countedAmiss.empty()) << "time on the paths counted other than the play time:" << countedAmiss;
    for (const Road* road : {&atOnce, &afterAWait, &timed}) {
        const std::string label = "the road ending on " + road->endedOn + " after " + road->won.back().first;
        EXPECT_EQ(secondsOf(road->timeShown), static_cast<int>(road->time)) << label << " shows " << road->timeShown;
        EXPECT_NEAR(road->targetTime - road->time, road->timeLeft, 0.01f) << label << ": the time saved";
        EXPECT_EQ(road->bonus, 10.0f * std::floor((road->targetTime - road->time) / 2.0f)) << label;
    }
    EXPECT_GE(afterAWait.time, 300.0f) << "the wait is not counted as time on the paths";
    EXPECT_EQ(afterAWait.bonus, atOnce.bonus)
        << "the chapter's bonus after " << afterAWait.timeShown << " against " << atOnce.timeShown;
    EXPECT_GT(timed.timeLeft, 300.0f) << "meadow04 was won with " << timed.timeLeft << " s of its 330 left";
}

} // namespace
