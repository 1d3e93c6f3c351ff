// The story game's screens on content with one layout missing: a screen the player cannot go on without stops the
// game with a report naming the data item, its key (or the screen, for a file the program names) and the file; a
// screen the data may leave out is left out with a line in the log, and the game goes on past it.
#include "data/DataAccess.h"
#include "data/classes/BuildingClasses.h"
#include "data/classes/GameStatsClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "game/progression/GameMode.h"
#include "game/progression/GameProgress.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tests/game/progression/StoryGameFixture.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace storytest {
namespace {

constexpr const char* kGone = "layouts/gone.xml";

VelmarisChapterClass& chapterA() {
    return *getDataClass<VelmarisChapterClass>("a");
}

// Chapter "a" ends with its first level.
void shortenChapter(StoryRun&) {
    chapterA().levelProgression = {"l1"};
}

bool reachPlay(StoryRun& run) {
    run.startStory();
    return run.runUntil([&] { return run.chapterState() == "LevelPlay"; });
}

// The first level lost by a right click, with a continue to spend or, without one, ending the game.
bool loseLevel(StoryRun& run, bool withContinue) {
    if (!reachPlay(run)) {
        return false;
    }
    if (!withContinue) {
        run.game()->getProgress().continues = 0;
    }
    run.game()->onRightMouseDown(engine::Vector2<int>(400, 300));
    return run.runUntil(
        [&] { return withContinue ? run.chapterState() == "CheckContinue" : run.gameState() == "GameOver"; });
}

// The short chapter won, then frames until the journal of its end is open.
bool finishChapter(StoryRun& run) {
    return reachPlay(run) && run.winLevel() && run.runUntil([&] { return run.gameState() == "ChapterOutro"; });
}

struct ScreenCase {
    const char* name;
    // Takes the layout away.
    std::function<void(StoryRun&)> damage;
    // Plays on to where the screen is built; true when it got there.
    std::function<bool(StoryRun&)> play;
    // The report, or for a screen that may be left out, the log line.
    std::string said;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

std::string missing(const std::string& source, const std::string& file) {
    return source + ": COULD NOT LOAD THE LAYOUT \"" + file + "\"";
}

std::string leftOut(const std::string& source, const std::string& file) {
    return source + ": the layout \"" + file + "\" could not be loaded; the screen is left out";
}

class StoryScreensTest : public testing::TestWithParam<ScreenCase> {
protected:
    // The game played with the layout gone; the message of the report that stopped it, empty when none did.
    std::string playDamaged(bool& reached) {
        reached = false;
        try {
            GetParam().damage(run);
            reached = GetParam().play(run);
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return std::string();
    }

    testsupport::ErrorCapture capture;
    testsupport::TempFolder folder;
    StoryRun run{folder / "store.sqlite3", folder / "data"};
};

using RequiredScreenTest = StoryScreensTest;
using OptionalScreenTest = StoryScreensTest;

TEST_P(RequiredScreenTest, StopsTheGameNamingWhereTheLayoutWasNamed) {
    bool reached = false;
    EXPECT_THAT(playDamaged(reached), testing::HasSubstr(GetParam().said));
    EXPECT_FALSE(reached);
}

TEST_P(OptionalScreenTest, IsLeftOutAndTheGameGoesOn) {
    bool reached = false;
    EXPECT_EQ(playDamaged(reached), "");
    EXPECT_TRUE(reached) << run.gameState() << " " << run.chapterState();
    EXPECT_THAT(run.engine.log, testing::HasSubstr(GetParam().said));
}

const ScreenCase kRequiredScreens[] = {
    {"ingamemenulayout", [](StoryRun&) { getDataClass<VelmarisGameMgrClass>("std")->inGameMenuLayout = kGone; },
     reachPlay, missing(R"(GAME "std", KEY "ingamemenulayout")", kGone)},
    {"maplayoutfile", [](StoryRun&) { getDataClass<VelmarisMapClass>("mapclass")->layoutFile = kGone; }, reachPlay,
     missing(R"(MAP "mapclass", KEY "layoutfile")", kGone)},
    {"journallayoutfile", [](StoryRun&) { getDataClass<VelmarisJournalClass>("std")->layoutFile = kGone; }, reachPlay,
     missing(R"(JOURNAL "std", KEY "layoutfile")", kGone)},
    {"introjournalpages", [](StoryRun&) { chapterA().introJournalPages = {kGone}; }, reachPlay,
     missing(R"(CHAPTER "a", KEY "introjournalpages")", kGone)},
    {"buildinglayout", [](StoryRun&) { getDataClass<VelmarisBuildingClass>("tower")->layout = kGone; }, reachPlay,
     missing(R"(BUILDING "tower", KEY "layout")", kGone)},
    {"skybg", [](StoryRun& run) { run.engine.removeFile(VelmarisChapter::kSkyLayout); }, reachPlay,
     missing(R"(CHAPTER "a", SCREEN "skybg")", VelmarisChapter::kSkyLayout)},
    {"askcontinue",
     [](StoryRun& run) {
         run.engine.removeFile(VelmarisChapter::kAskContinueLayout);
         run.engine.removeFile(VelmarisChapter::kAskContinueNoHighScoreLayout);
     },
     [](StoryRun& run) { return loseLevel(run, true); }, R"(CHAPTER "a", SCREEN "askcontinue)"},
    {"gameover",
     [](StoryRun& run) {
         run.engine.removeFile(VelmarisGameMgr::kGameOverLayout);
         run.engine.removeFile(VelmarisGameMgr::kGameOverNoHighScoreLayout);
     },
     [](StoryRun& run) { return loseLevel(run, false); }, R"(GAME "std", SCREEN "gameover)"},
    {"heromodeunlocked",
     [](StoryRun& run) {
         shortenChapter(run);
         chapterA().unlocksHeroMode = true;
         run.engine.removeFile(VelmarisChapter::kHeroModeUnlockedLayout);
     },
     finishChapter, missing(R"(CHAPTER "a", SCREEN "heromodeunlocked")", VelmarisChapter::kHeroModeUnlockedLayout)},
    {"outrojournalpages",
     [](StoryRun& run) {
         shortenChapter(run);
         chapterA().outroJournalPages = {kGone};
     },
     finishChapter, missing(R"(CHAPTER "a", KEY "outrojournalpages")", kGone)},
    {"statisticsscreenlayout",
     [](StoryRun& run) {
         shortenChapter(run);
         getDataClass<GameStatsScreenClass>("postchapter")->layout = kGone;
     },
     finishChapter, missing(R"(STATISTICS SCREEN "postchapter", KEY "layout")", kGone)},
};

const ScreenCase kOptionalScreens[] = {
    {"introlayout", [](StoryRun&) { chapterA().introLayout = kGone; }, reachPlay,
     leftOut(R"(CHAPTER "a", KEY "introlayout")", kGone)},
    {"introbackgroundlayout", [](StoryRun&) { chapterA().introBackgroundLayout = kGone; }, reachPlay,
     leftOut(R"(CHAPTER "a", KEY "introbackgroundlayout")", kGone)},
    {"outrolayout",
     [](StoryRun& run) {
         shortenChapter(run);
         chapterA().outroLayout = kGone;
     },
     finishChapter, leftOut(R"(CHAPTER "a", KEY "outrolayout")", kGone)},
    {"ingamequitconfirmdialog", [](StoryRun&) { getDataClass<VelmarisGameMgrClass>("std")->quitConfirmDialog = kGone; },
     [](StoryRun& run) {
         if (!reachPlay(run)) {
             return false;
         }
         run.game()->onQuitRequest();
         return run.gameState() == "QuitConfirm" && run.runUntil([&] { return run.gameState() == "Play"; });
     },
     leftOut(R"(GAME "std", KEY "ingamequitconfirmdialog")", kGone)},
    {"endgameconfirmdialog", [](StoryRun&) { getDataClass<VelmarisGameMgrClass>("std")->endGameConfirmDialog = kGone; },
     [](StoryRun& run) {
         if (!reachPlay(run)) {
             return false;
         }
         run.game()->handleDebugKey(27);
         if (!run.runUntil([&] { return run.gameState() == "Pause"; })) {
             return false;
         }
         run.game()->getInGameMenu()->fireAction("quitgame");
         return run.gameState() == "EndGameConfirm" && run.runUntil([&] { return run.gameState() == "Pause"; });
     },
     leftOut(R"(GAME "std", KEY "endgameconfirmdialog")", kGone)},
};

std::string caseName(const testing::TestParamInfo<ScreenCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, RequiredScreenTest, testing::ValuesIn(kRequiredScreens), caseName);
INSTANTIATE_TEST_SUITE_P(Keys, OptionalScreenTest, testing::ValuesIn(kOptionalScreens), caseName);

// The question about a stored game is the only way from the title into it.
TEST(StoryScreensQuestionTest, AMissingQuestionAboutAStoredGameStopsTheGame) {
    const testsupport::ErrorCapture capture;
    testsupport::TempFolder folder;
    {
        StoryRun first(folder / "store.sqlite3", folder / "data");
        first.startStory();
        ASSERT_TRUE(first.winLevel()) << first.chapterState();
    }
    StoryRun run(folder / "store.sqlite3", folder / "data");
    run.engine.removeFile(GameMode::kAskNewGameLayout);
    std::string error;
    try {
        run.startStory();
        run.runUntil([&] { return run.game() != nullptr; });
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_THAT(error,
                testing::HasSubstr(missing(R"(GAME MODE "story", SCREEN "asknewgame")", GameMode::kAskNewGameLayout)));
}

} // namespace
} // namespace storytest
