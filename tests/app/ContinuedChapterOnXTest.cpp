// A chapter played to its end and left in its closing journal, continued in a later start, on a real X server. The
// first start ends the first chapter by the developer's chapter-end key and wins the bridge's levels by coins popped
// from their boards (its bonus level finished by the developer's key); when the bridge's closing journal is open the
// window is closed, which ends the game at once. The second start continues that game: the camera slides down from
// the sky to the chapter's intro card within a few seconds of play, "Begin" leads to "The Bridge Stands" and the
// closing journal again, whose statistics page counts the bridge's statistics as they were left, and the map follows.
// Everything between is the real game's, on a stepped clock and a fixed seed; screens that wait are answered with Enter
// (Escape on the map). The pictures are left beside the test's other pictures, to look at.
#include "engine/Random.h"
#include "game/level/GameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "tests/app/GameOnX.h"
#include "tests/support/HeadlessRender.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>

namespace {

constexpr std::uint64_t kContinuedClockSpeed = 4;
constexpr std::uint32_t kContinuedSeed = 2026;
constexpr const char* kBridgeChapter = "reedmarsh";
constexpr const char* kBridgeTitle = "The bridge over the reeds";
// Frames from the chapter's data being in to its intro card drawn in full on the land: five seconds of play at 60
// frames a second, each frame given four frame intervals. The slide down and the card's fade take under two.
constexpr int kCardFrames = 75;

// The bridge's statistics as the first start left them, for the second to compare its page with; in the stage's home.
std::string notePath() {
    const char* home = std::getenv("XDG_DATA_HOME");
    return std::string(home ? home : ".") + "/continued-chapter-stats.txt";
}

std::map<std::string, float> statValues(const GameStats& stats) {
    std::map<std::string, float> values;
    for (const auto& [name, stat] : stats.getStats()) {
        values[name] = stats.getValue(name);
    }
    return values;
}

class ContinuedChapterOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of the first game; true once the bridge's closing journal is open, pictured, and the window closed.
    bool playToTheBridgesClosingJournal(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return false;
        }
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        if (leaveTheMapOnceItRests(*game)) {
            return false;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return false;
        }
        if (chapter->getName() != kBridgeChapter) {
            if (chapter->getState() == &chapter->levelPlayState) {
                chapter->requestChapterEnd();
            } else {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
            return false;
        }
        if (game->getState() == &game->chapterOutroState) {
            return leaveInTheClosingJournal(*game, *chapter);
        }
        if (GameLevel* const level = boardLevelOrWalkOn(*chapter)) {
            if (level->getCurrentState() == &level->playState) {
                payBestRankOnce(*chapter, *level);
            } else {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
        }
        return false;
    }

    // The open journal is pictured, the chapter's statistics noted, and the window's close box pressed.
    bool leaveInTheClosingJournal(VelmarisGameMgr& game, VelmarisChapter& chapter) {
        if (!settled("closing_journal_left", journalOpen(game))) {
            return false;
        }
        finishedWhenLeft = chapter.isFinished();
        std::ofstream note(notePath());
        // Enough digits that each value reads back as the same float.
        note.precision(9);
        for (const auto& [name, value] : statValues(*chapter.getStats())) {
            note << name << " " << value << "\n";
        }
        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
        return true;
    }

    static bool journalOpen(VelmarisGameMgr& game) {
        VelmarisJournal* const journal = game.getJournal();
        return journal && journal->getJournalState() == &journal->readingState && journal->getOpenFraction() == 1.0f;
    }

    // The chapter's data are in: the intro goes on from here without the loading thread.
    static bool chapterDataIn() {
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter || chapter->getState() == &chapter->initialChapterState ||
            chapter->getState() == &chapter->loadingChapterPreDataState) {
            return false;
        }
        return chapter->getState() != &chapter->loadingChapterDataState || chapter->loadingChapterDataState.loaded;
    }

    // The intro card drawn in full where the camera rests, on the land.
    static bool introCardDrawn(VelmarisApp& app) {
        VelmarisChapter* const chapter = runningChapter();
        VelmarisScene* const scene = app.getScene();
        if (!chapter || chapter->getState() != &chapter->preChapterState || !scene ||
            scene->getRegionDistance("land") != 0.0f) {
            return false;
        }
        GenericScreen* const card = chapter->preChapterState.screen.get();
        return card && app.isScreenShown(card) && card->getOpacity() > 0.99f;
    }

    // The continued chapter from its intro card on, one frame: "Begin", "The Bridge Stands" and the closing journal
    // are answered with Enter once pictured; true once the map shows.
    bool playOnFromTheCard(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisChapter* const chapter = runningChapter();
        if (!game || !chapter || app.getState() != &app.playState) {
            return false;
        }
        if (game->getState() == &game->mapState) {
            return true;
        }
        if (chapter->getState() == &chapter->postChapterState &&
            !settled("bridge_stands", gametest::screenOpaque(chapter->postChapterState.screen))) {
            return false;
        }
        if (game->getState() == &game->chapterOutroState && journalOpen(*game) && readStatsPage(*game, *chapter)) {
            return false;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    // True while the chapter's statistics page shows and counts; once counted it is read and pictured.
    bool readStatsPage(VelmarisGameMgr& game, VelmarisChapter& chapter) {
        if (pictures.count("statistics_continued")) {
            return false;
        }
        for (GenericScreen* const page : game.getJournal()->getActivePages()) {
            auto* const stats = dynamic_cast<GameStatsScreen*>(page);
            if (!stats) {
                continue;
            }
            if (settled("statistics_continued", stats->isFinished())) {
                pageIsTheChapters = stats->getStats() == chapter.getStats();
                if (const TextItem* const title = stats->getTextItem("statstitle", true)) {
                    pageTitle = title->getString();
                }
                if (stats->getStats()) {
                    pageValues = statValues(*stats->getStats());
                }
            }
            return true;
        }
        return false;
    }

    void savePictures(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (const auto taken = pictures.find(name); taken != pictures.end() && taken->second) {
                testsupport::savePng(*taken->second, startFolder + "/" + name + ".png");
            }
        }
    }

    bool finishedWhenLeft = false;
    bool pageIsTheChapters = false;
    std::string pageTitle;
    std::map<std::string, float> pageValues;
};

// The first start: the bridge's last level won, "The Bridge Stands" passed with Onward, and the window closed over
// the closing journal.
TEST_F(ContinuedChapterOnXTest, FinishedChapterLeftInItsClosingJournal) {
    giveUpFrame = 12000;
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playToTheBridgesClosingJournal(app); });
    // The close ends the run; nothing is left to do.
    steps.push_back([](VelmarisApp&) { return false; });

    if (!runStage(kContinuedClockSpeed, kContinuedSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    savePictures({"closing_journal_left"});
    EXPECT_EQ(next, steps.size() - 1) << "the bridge's closing journal was never open";
    EXPECT_TRUE(finishedWhenLeft) << "the bridge chapter was left before its end";
}

// The second start: Play, "Welcome back", Continue. The finished chapter's intro card shows on the land within a few
// seconds of the chapter's data being in, without a key pressed; its way on is the finished chapter's.
TEST_F(ContinuedChapterOnXTest, FinishedChapterContinuedShowsItsIntroCard) {
    std::map<std::string, float> leftValues;
    {
        std::ifstream note(notePath());
        std::string name;
        float value = 0.0f;
        while (note >> name >> value) {
            leftValues[name] = value;
        }
    }
    int framesToCard = -1;
    std::string continuedChapter;
    giveUpFrame = 6000;
    steps.push_back(onTitle);
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        GenericScreen* const question = mode ? mode->checkNewGameState.screen.get() : nullptr;
        if (!mode || mode->getState() != &mode->checkNewGameState || !gametest::screenOpaque(question)) {
            return false;
        }
        clickShown(app, question->getComponent("continuebutton", true));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        if (!chapterDataIn()) {
            return false;
        }
        continuedChapter = runningChapter()->getName();
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        if (introCardDrawn(app)) {
            framesToCard = waited;
            return true;
        }
        if (waited > kCardFrames) {
            pictures["no_intro_card"] = capture();
            engine.quit(0);
        }
        return false;
    });
    steps.push_back([this](VelmarisApp& app) { return settled("intro_card_continued", introCardDrawn(app)); });
    steps.push_back([this](VelmarisApp& app) { return playOnFromTheCard(app); });
    returnToTitleAndQuit();

    if (!runStage(kContinuedClockSpeed, kContinuedSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    savePictures({"no_intro_card", "intro_card_continued", "bridge_stands", "statistics_continued"});
    EXPECT_EQ(continuedChapter, kBridgeChapter);
    ASSERT_GE(framesToCard, 0) << "the intro card was not drawn on the land within " << kCardFrames
                               << " frames of the chapter's data";
    EXPECT_TRUE(pictures.count("bridge_stands")) << "\"The Bridge Stands\" was not shown again";
    ASSERT_TRUE(pictures.count("statistics_continued")) << "the closing journal's statistics page never counted";
    EXPECT_TRUE(pageIsTheChapters);
    EXPECT_EQ(pageTitle, kBridgeTitle);
    ASSERT_FALSE(leftValues.empty()) << "no note from the first start at " << notePath();
    // The statistics are kept in thousandths.
    ASSERT_EQ(pageValues.size(), leftValues.size());
    for (const auto& [name, value] : leftValues) {
        EXPECT_NEAR(pageValues[name], value, 0.001f) << name;
    }
}

} // namespace
