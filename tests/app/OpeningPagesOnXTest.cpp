// A chapter's opening page on the roads into it from outside a running story, on a real X server against golden
// pictures. The first start ends the first chapter by asking the chapter to end (`requestChapterEnd`, what the
// developer's chapter-end key calls) and closes the window on the map between the chapters while "Close" waits. In the
// second, "Welcome back" names the chapter that Continue opens, the bridge's, whose page opens over the sky; the
// bridge's first level is won by coins popped from its board and the second lost as its clock runs out, the continue
// declined. Play then opens the chapter select, where the bridge's site is picked, and its page opens over the sky
// again; the same in a third start after the program was quit. Where nothing draws the sky, the page stands on whatever
// the screen showed last and its rollers smear it. Everything between is the real game's, on a stepped clock and a
// fixed seed; screens that wait are answered with Enter.
#include "engine/Random.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/progression/GameMode.h"
#include "game/progression/VelmarisMap.h"
#include "tests/app/GameOnX.h"
#include "tests/support/HeadlessRender.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kPagesClockSpeed = 4;
constexpr std::uint32_t kPagesSeed = 2026;
constexpr const char* kPagedChapter = "reedmarsh";
constexpr const char* kPagedDescription = "The bridge over the reeds";
constexpr const char* kPagedTitle = "The Broken Bridge";
// Frames an open page is left before it is pictured: its rollers have long stopped, so a smear has had its time.
constexpr int kPageFrames = 30;
// The page's paper, rollers and knobs stand between these columns of the window; beside them only the sky shows.
constexpr int kPageLeft = 85;
constexpr int kPageRight = 715;

// The pixels of the frame beside the page that are not the game's sky as the sky's layout draws it alone: a sky
// left undrawn shows the last frame there, and the rollers' knobs trailed over it.
int pixelsBesideThePageOffTheSky(VelmarisApp& app, dxdriver::EngineSurface& frame) {
    const engine::Ref<GenericScreen> sky(new GenericScreen(VelmarisChapter::kSkyLayout, app.getTheme()));
    const engine::Ref<dxdriver::EngineSurface> alone =
        testsupport::renderTree(sky.get(), frame.getWidth(), frame.getHeight(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<std::uint32_t> shown = testsupport::pixelsOf(frame);
    const std::vector<std::uint32_t> drawn = testsupport::pixelsOf(*alone);
    int off = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(frame.getWidth()));
        if ((x < kPageLeft || x >= kPageRight) && ((shown[i] ^ drawn[i]) & 0x00FFFFFFu) != 0) {
            ++off;
        }
    }
    return off;
}

class OpeningPagesOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of the first game; true once the map between the chapters waits on "Close" and the window is closed,
    // which ends the game at once.
    bool playToTheMapBetweenChapters(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return false;
        }
        if (game->getState() == &game->mapState) {
            VelmarisMap* const map = game->getInGameMap();
            if (!map || map->getState() != &map->postMoveDelayState) {
                return false;
            }
            SDL_Event close{};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
            return true;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (chapter && chapter->getState() == &chapter->levelPlayState && !game->getShownTooltip()) {
            chapter->requestChapterEnd();
        } else {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        return false;
    }

    // The chapter's opening page, open over the sky for a while, is pictured and its heading looked for; then its
    // Close button is clicked. From the frame the page stands fully open, each of the next kPageFrames + 1 frames and
    // then its picture is asked what stands beside the page (the HUD's splats, fired as the game starts, among what
    // must not), and the most pixels off the sky in one is kept.
    void pictureTheOpenPage(const char* shot) {
        steps.push_back(gametest::openingJournalOpen);
        steps.push_back([this, shot](VelmarisApp& app) {
            offTheSky[shot] = std::max(offTheSky[shot], pixelsBesideThePageOffTheSky(app, *capture()));
            return waited >= kPageFrames;
        });
        steps.push_back([this, shot](VelmarisApp& app) {
            pictures[shot] = capture();
            offTheSky[shot] = std::max(offTheSky[shot], pixelsBesideThePageOffTheSky(app, *pictures[shot]));
            pageChapters[shot] = runningChapter()->getName();
            VelmarisJournal* const journal = VelmarisGameMgr::get()->getJournal();
            for (GenericScreen* const page : journal->getActivePages()) {
                if (TextItem* const title = gametest::shownText(page, kPagedTitle)) {
                    const engine::Vector2<int> at = gametest::inWindow(app, getScreenCenter(title));
                    titleDrawn[shot] =
                        at.x >= 0 && at.y >= 0 && at.x < engine.getScreenWidth() && at.y < engine.getScreenHeight();
                }
            }
            clickShown(app, journal->getComponent("okbutton", true));
            return true;
        });
    }

    // One frame of the continued bridge until the game is lost: its first level won by the coins of its best rank,
    // the second's clock run out and the continue declined; true once the title is back.
    bool loseOnTheBridge(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return declined && app.getState() == &app.titleState;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter || game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        // Enter would spend the continue: the question is answered by its own action.
        if (chapter->getState() == &chapter->checkContinueState) {
            if (!declined && gametest::screenOpaque(chapter->checkContinueState.screen)) {
                declined = true;
                chapter->checkContinueState.screen->fireAction("no");
            }
            return false;
        }
        GameLevel* const level = boardLevelOrWalkOn(*chapter);
        if (!level) {
            return false;
        }
        if (level->getCurrentState() != &level->playState) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        } else if (chapter->getCurrentEntry() == 0) {
            payBestRankOnce(*chapter, *level);
        } else if (ILevelHUD* const hud = game->getLevelHUD()) {
            hud->setTimerElapsed(hud->getTimerTotal());
        }
        return false;
    }

    // The chapter select after a lost game: Play on the title, the bridge's site clicked and its "Play from here".
    void pickTheChapterOnTheMap() {
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("startstorymode");
            return true;
        });
        steps.push_back([](VelmarisApp& app) {
            VelmarisMap* const map = gametest::chapterSelectMap(app);
            return map && map->getState() == &map->showingState;
        });
        steps.push_back([](VelmarisApp& app) {
            gametest::pushClick(gametest::ringOf(app, kPagedChapter));
            return true;
        });
        steps.push_back([](VelmarisApp& app) {
            VelmarisMap* const map = gametest::chapterSelectMap(app);
            return map && map->targetKeypoint == kPagedChapter && map->getState() == &map->showingState;
        });
        steps.push_back(waitFrames(kSettleFrames));
        steps.push_back([](VelmarisApp& app) {
            gametest::pushClick(gametest::ringOf(app, "play"));
            return true;
        });
    }

    // The page pictured as shot is the bridge's, its heading drawn in the window, and it matches the golden of that
    // name (golden when given).
    void expectThePage(const char* shot, const char* golden = nullptr) {
        EXPECT_EQ(pageChapters[shot], kPagedChapter) << shot;
        EXPECT_TRUE(titleDrawn[shot]) << shot << ": the page's heading was not drawn in the window";
        EXPECT_EQ(offTheSky[shot], 0) << shot << ": pixels beside the page are not the sky's in one of the "
                                      << kPageFrames + 1 << " frames after it stood fully open, or in its picture";
        expectGolden(shot, golden ? golden : shot);
    }

    std::map<std::string, std::string> pageChapters;
    std::map<std::string, bool> titleDrawn;
    std::map<std::string, int> offTheSky;
    bool declined = false;
};

TEST_F(OpeningPagesOnXTest, StoryLeftOnTheMapBetweenChapters) {
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playToTheMapBetweenChapters(app); });
    // The close ends the run; nothing is left to do.
    steps.push_back([](VelmarisApp&) { return false; });

    giveUpFrame = 6000;
    if (!runStage(kPagesClockSpeed, kPagesSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(next, steps.size() - 1) << "the map between the chapters never waited on Close";
}

TEST_F(OpeningPagesOnXTest, ContinuedAndPickedChaptersOpenTheirPageOverTheSky) {
    std::string welcomeNames;
    bool welcomeNamesAChapter = false;
    steps.push_back(onTitle);
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        GenericScreen* const question = mode ? mode->checkNewGameState.screen.get() : nullptr;
        if (!mode || mode->getState() != &mode->checkNewGameState || !gametest::screenOpaque(question)) {
            return false;
        }
        if (TextItem* const name = question->getTextItem("chapternametext", true)) {
            welcomeNames = name->getString();
            welcomeNamesAChapter = name->isVisibleInScene();
        }
        clickShown(app, question->getComponent("continuebutton", true));
        return true;
    });
    pictureTheOpenPage("opening_page_continued");
    steps.push_back([this](VelmarisApp& app) { return loseOnTheBridge(app); });
    // The declined game opened the high scores on the title; the player closes them and plays again.
    closeTheHighScores();
    pickTheChapterOnTheMap();
    pictureTheOpenPage("opening_page_chapter_select");
    returnToTitleAndQuit();

    giveUpFrame = 12000;
    if (!runStage(kPagesClockSpeed, kPagesSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(welcomeNames, kPagedDescription) << "Welcome back named another chapter than Continue opens";
    EXPECT_TRUE(welcomeNamesAChapter);
    EXPECT_TRUE(declined);
    expectThePage("opening_page_continued");
    expectThePage("opening_page_chapter_select");
}

// The third start, after the lost game: the chapter select's pick opens the page over the sky as in the start that
// lost the game, with nothing left in the sky from it.
TEST_F(OpeningPagesOnXTest, ChapterPickedAfterARestartOpensItsPageOverTheSky) {
    steps.push_back(onTitle);
    pickTheChapterOnTheMap();
    pictureTheOpenPage("opening_page_chapter_select_restarted");
    returnToTitleAndQuit();

    if (!runStage(kPagesClockSpeed, kPagesSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    expectThePage("opening_page_chapter_select_restarted", "opening_page_chapter_select");
}

} // namespace
