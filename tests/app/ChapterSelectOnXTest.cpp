// The chapter select after a lost game, on a real X server against golden pictures. A hero game ends its first
// chapter by the developer's chapter-end key as soon as its level plays and walks the map to the second; there the
// level's clock is run out and the continue is declined. Play again brings the chapter-select map in over the title
// with both sites reached; a click walks the figure to the second site and lights it, a click on the third site (not
// reached, it takes no click) leaves it lit, its "Play from here" button picks its chapter, and that chapter's first
// level plays. Everything between is the real game's, on a stepped clock and a fixed seed;
// screens that wait are answered with Enter (Escape on the map between the chapters).
#include "engine/Random.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisOptions.h"
#include "tests/app/GameOnX.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

constexpr std::uint64_t kSelectClockSpeed = 4;
constexpr std::uint32_t kSelectSeed = 2026;
constexpr int kPlayFrames = 60;

using gametest::chapterSelectMap;
using gametest::ringOf;

class ChapterSelectOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of the first game; true once it is lost, the continue declined and the title back.
    bool loseTheGame(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return declined && app.getState() == &app.titleState;
        }
        if (leaveTheMapOnceItRests(*game)) {
            return false;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return false;
        }
        firstGameChapters.insert(chapter->getName());
        if (chapter->getName() == "heroreed") {
            // No key from here on: the question's Enter would spend the continue.
            return runOutTheClock(*game, *chapter);
        }
        if (chapter->getState() == &chapter->levelPlayState) {
            chapter->requestChapterEnd();
            return false;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    bool runOutTheClock(VelmarisGameMgr& game, VelmarisChapter& chapter) {
        auto* const level = dynamic_cast<GameLevel*>(game.getCurrentLevel());
        ILevelHUD* const hud = game.getLevelHUD();
        if (chapter.getState() == &chapter.levelPlayState && level && hud &&
            level->getCurrentState() == &level->playState) {
            hud->setTimerElapsed(hud->getTimerTotal());
        } else if (chapter.getState() == &chapter.preChapterState &&
                   gametest::screenOpaque(chapter.preChapterState.screen)) {
            chapter.preChapterState.screen->fireAction("ok");
        } else if (chapter.getState() == &chapter.checkContinueState && !declined &&
                   gametest::screenOpaque(chapter.checkContinueState.screen)) {
            declined = true;
            chapter.checkContinueState.screen->fireAction("no");
        }
        return false;
    }

    std::set<std::string> firstGameChapters;
    bool declined = false;
};

TEST_F(ChapterSelectOnXTest, AfterALostGamePlayOpensTheChapterSelectAndThePickedChapterPlays) {
    std::set<std::string> sitesShown;
    std::set<std::string> litSites;
    std::string targetAfterUnreached;
    bool offeredAtOnce = false;
    std::string pickedChapter;
    std::string firstLevel;
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.getUserData()->heroModeUnlocked = true;
        app.updateHeroModeButtons();
        app.onTitleButton("startheromode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return loseTheGame(app); });
    // The declined game opened the high scores on the title; the player closes them.
    closeTheHighScores();
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startheromode");
        return true;
    });
    // No question: the lost game is gone, and the chapter select is offered from now on.
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        offeredAtOnce = mode && mode->getState() == &mode->chapterSelectState;
        return mode && mode->getState() != &mode->initState && mode->getState() != &mode->checkNewGameState;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisMap* const map = chapterSelectMap(app);
        if (!map || map->getState() != &map->showingState) {
            return false;
        }
        sitesShown = map->getShownKeypoints();
        return settled("chapter_select", true);
    });
    // The figure stands on the first site; a click on the second walks it there.
    steps.push_back([](VelmarisApp& app) {
        gametest::pushClick(ringOf(app, "reedmarsh"));
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        VelmarisMap* const map = chapterSelectMap(app);
        return map && map->targetKeypoint == "reedmarsh" && map->getState() == &map->showingState;
    });
    // A click on the site not reached changes nothing: the second site stays lit, with the pointer away from it.
    steps.push_back([](VelmarisApp& app) {
        gametest::pushClick(ringOf(app, "quillhill"));
        return true;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        VelmarisMap* const map = chapterSelectMap(app);
        for (const char* site : {"meadowford", "reedmarsh", "quillhill"}) {
            engine::Component* const mark = map->getScreen()->getComponent(std::string(site) + "_lit", true);
            if (mark && (mark->suppressedFlags & engine::kFlagVisible) == 0) {
                litSites.insert(site);
            }
        }
        targetAfterUnreached = map->targetKeypoint;
        return true;
    });
    // The lit site offers its chapter on a button, which the player clicks.
    steps.push_back([this](VelmarisApp&) { return settled("chapter_select_lit", true); });
    steps.push_back([](VelmarisApp& app) {
        gametest::pushClick(ringOf(app, "play"));
        return true;
    });
    // The picked chapter's intro card, where it has one, is answered; its first level then plays.
    steps.push_back([&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return false;
        }
        pickedChapter = chapter->getName();
        if (chapter->getState() == &chapter->preChapterState &&
            gametest::screenOpaque(chapter->preChapterState.screen)) {
            chapter->preChapterState.screen->fireAction("ok");
        }
        return chapter->getState() == &chapter->levelPlayState;
    });
    steps.push_back(waitFrames(kPlayFrames));
    steps.push_back([&](VelmarisApp&) {
        pictures["chapter_select_level"] = capture();
        firstLevel = runningChapter()->getCurrentLevelName();
        engine.quit(0);
        return true;
    });

    if (!runStage(kSelectClockSpeed, kSelectSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(firstGameChapters, (std::set<std::string>{"heromeadow", "heroreed"}));
    EXPECT_TRUE(declined);
    EXPECT_TRUE(offeredAtOnce);
    EXPECT_EQ(sitesShown, (std::set<std::string>{"meadowford", "reedmarsh"}));
    EXPECT_EQ(litSites, std::set<std::string>{"reedmarsh"}) << "the site not reached took the light";
    EXPECT_EQ(targetAfterUnreached, "reedmarsh");
    EXPECT_EQ(pickedChapter, "heroreed");
    EXPECT_EQ(firstLevel, "heroreed01");
    expectGoldens({"chapter_select", "chapter_select_lit", "chapter_select_level"});
}

// A second start in the same home, in the whole screen (the stage runs with a window manager, which gives it): hero
// mode's Play brings the chapter-select map in again. There the player clicks the window overlay's close box and the
// map's "Title" button before the game's next frame: the close raises the quit request, and leaving the map without a
// chapter takes it and its question away again before the map has faded out. The title menu comes back while the map
// fades, the mode ends once the map has faded out, and no quit follows: the title stays, without the question, until
// the stage quits through the title's own dialog.
TEST_F(ChapterSelectOnXTest, ChapterSelectLeftWithoutAChapterAsTheOverlayClosesGoesBackToTheTitle) {
    bool fullScreen = false;
    bool mapShown = false;
    bool questionRaised = false;
    bool menuWhileFading = false;
    bool questionAsTheMapFadesOut = true;
    bool questionLeft = true;
    bool titleAfter = false;
    steps.push_back(onTitle);
    steps.push_back([this](VelmarisApp&) {
        engine.setFullScreen(true);
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        fullScreen = engine.isFullScreen() && app.getOptions()->getFullScreen();
        return fullScreen;
    });
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startheromode");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisMap* const map = chapterSelectMap(app);
        mapShown = map && map->getState() == &map->showingState;
        return mapShown;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([this](VelmarisApp& app) {
        clickShown(app, app.getWindowOverlay()->getComponent("close", true));
        clickShown(app, chapterSelectMap(app)->getScreen()->getComponent("returntomainmenubutton", true));
        return true;
    });
    // Until the mode has gone: the close raised the request, the menu is back before the map has faded out, and the
    // question is gone again while the map still fades (the title's return would take it away on its own).
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        const bool question = app.isQuitRequested() || app.isScreenShown(app.getQuitConfirm());
        questionRaised = questionRaised || question;
        if (mode && mode->getState() == &mode->chapterSelectState) {
            menuWhileFading = menuWhileFading || app.isScreenShown(app.getMainMenu());
            questionAsTheMapFadesOut = question;
        }
        return mode == nullptr && onTitle(app);
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        questionLeft = app.isScreenShown(app.getQuitConfirm()) || app.isQuitRequested();
        titleAfter = onTitle(app) && app.getGameMode() == nullptr;
        return true;
    });
    quitThroughTheDialog();

    if (!runStage(kSelectClockSpeed, kSelectSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_TRUE(fullScreen) << "the window manager did not give the window the whole screen";
    EXPECT_TRUE(mapShown);
    EXPECT_TRUE(questionRaised) << "the overlay's close box did not ask whether to quit";
    EXPECT_TRUE(menuWhileFading) << "the title menu came back only after the map had gone";
    EXPECT_FALSE(questionAsTheMapFadesOut) << "leaving the map left the quit question in place";
    EXPECT_FALSE(questionLeft) << "the quit question came back on the title";
    EXPECT_TRUE(titleAfter) << "the title did not stay after the map";
}

} // namespace
