// The game itself on a real X server, in two runs that share one home (run-game-stages.sh): the first start
// reaches the title from the shipped content and asks for a name, which is entered, and switches music off in
// the options, then quits through the title's dialog; the second start goes straight to the title with the
// stored name and music still off, and its credits and high-score journals open from the title and close back
// to it. A third run, in a home of its own, steps the clock by a fixed amount per frame so that the title's
// picture can be compared with a golden one, then types the debug switch word and Ctrl+F1 as real key
// presses through the X server.
#include "tests/app/GameOnX.h"

#include "app/GameApplication.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/shell/DebugHud.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisTooltip.h"
#include "game/shell/VelmarisUserData.h"
#include "plat/SdlWindow.h"
#include "tests/app/SteppedClock.h"
#include "tests/dxdriver/RecordingWindow.h"
#include "tests/support/HeadlessRender.h"
#include "tools/CheckBox.h"
#include "tools/EditBox.h"
#include "tools/TextItem.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the question before a game goes back to the title says of the game: "kept" or "not kept" as its group of that
// name shows, "both" or "neither" else.
std::string questionWords() {
    GenericScreen* const dialog = VelmarisGameMgr::get()->endGameConfirmState.screen.get();
    const auto shows = [dialog](const char* group) {
        engine::Component* const item = dialog ? dialog->getComponent(group, true) : nullptr;
        return item && (item->suppressedFlags & engine::kFlagVisible) == 0;
    };
    const bool kept = shows("keptgroup");
    const bool notKept = shows("notkeptgroup");
    return kept && notKept ? "both" : kept ? "kept" : notKept ? "not kept" : "neither";
}

// Pixels that differ between two pictures of one size inside the rectangle from (left, top) to (right,
// bottom).
int changedPixels(dxdriver::EngineSurface& before, dxdriver::EngineSurface& after, int left, int top, int right,
                  int bottom) {
    const std::vector<std::uint32_t> a = testsupport::pixelsOf(before);
    const std::vector<std::uint32_t> b = testsupport::pixelsOf(after);
    const int width = before.getWidth();
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            changed += a[at] != b[at];
        }
    }
    return changed;
}

using GameOnXTest = gametest::GameOnXFixture;

TEST_F(GameOnXTest, FirstStartAsksForANameAndKeepsTheOptions) {
    bool entryShown = false;
    std::string userAfterEntry;
    bool welcome = false;
    bool welcomeBack = true;
    bool hintBefore = true;
    bool hintAfterClick = false;
    steps.push_back(onTitle);
    steps.push_back(waitFrames(10));
    steps.push_back([&](VelmarisApp& app) {
        entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
        // Typed as the keyboard types it, a space and all: the shipped font has a glyph for every letter.
        for (const char c : std::string("Heather Moss")) {
            engine.charSignal.emit(c);
        }
        app.getUserManager()->getEntryScreen()->fireAction("userEntryDone");
        return true;
    });
    steps.push_back(waitFrames(10));
    steps.push_back([&](VelmarisApp& app) {
        userAfterEntry = getCurrentUserName();
        welcome = menuShows(app, "welcome");
        welcomeBack = menuShows(app, "welcomeback");
        // Hero Mode is locked for a new player; its button says why when clicked.
        hintBefore = menuShows(app, "heromodelockedhint");
        app.onTitleButton("heromodelocked");
        hintAfterClick = menuShows(app, "heromodelockedhint");
        app.onTitleButton("optionsmenu");
        return true;
    });
    steps.push_back(waitFrames(5));
    steps.push_back([](VelmarisApp& app) {
        // As a click would: the box flips, then the screen reports the action.
        CheckBox* const box = musicBox(app);
        box->setChecked(false);
        app.getOptionScreen()->fireAction("toggleMusic");
        app.getOptionScreen()->fireAction("optionsDone");
        return true;
    });
    steps.push_back(waitFrames(5));
    quitThroughTheDialog();

    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh, which gives the two starts one home";
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
    EXPECT_TRUE(entryShown) << "the first start did not ask for a name";
    EXPECT_EQ(userAfterEntry, "Heather Moss");
    EXPECT_TRUE(welcome);
    EXPECT_FALSE(welcomeBack);
    EXPECT_FALSE(hintBefore);
    EXPECT_TRUE(hintAfterClick);
}

TEST_F(GameOnXTest, SecondStartGoesToTheTitleWithTheStoredName) {
    bool entryShown = true;
    std::string user;
    std::string shownName;
    bool musicOption = true;
    bool musicTicked = true;
    bool welcome = false;
    bool welcomeBack = true;
    steps.push_back(onTitle);
    steps.push_back(waitFrames(20));
    steps.push_back([&](VelmarisApp& app) {
        entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
        user = getCurrentUserName();
        welcome = menuShows(app, "welcome");
        welcomeBack = menuShows(app, "welcomeback");
        if (TextItem* const name = app.getMainMenu()->getTextItem("currentUserName", true)) {
            shownName = name->getString();
        }
        musicOption = app.getOptions()->getMusicEnabled();
        app.getOptionScreen()->refresh();
        musicTicked = musicBox(app)->isChecked();
        return true;
    });
    std::size_t creditPages = 0;
    std::size_t scorePages = 0;
    openAndCloseJournal("credits", &VelmarisApp::getCreditsJournal, "ok", creditPages);
    openAndCloseJournal("highscores", &VelmarisApp::getHighScoreJournal, "closejournal", scorePages);
    // With hero mode unlocked the timed table becomes the second page, once; after a hero game the journal
    // opens on it.
    std::size_t heroPages = 0;
    float heroScroll = -1.0f;
    float lowestView = 0.0f;
    steps.push_back([](VelmarisApp& app) {
        app.getUserData()->heroModeUnlocked = true;
        app.updateHeroModeButtons();
        app.updateHeroModeButtons();
        app.onTitleButton("startheromode");
        return true;
    });
    // The hero game begins; once its chapter is on, the game goes back to the title as its end would.
    steps.push_back([](VelmarisApp& app) { return app.getState() == &app.playState && runningChapter(); });
    steps.push_back(waitFrames(5));
    steps.push_back([](VelmarisApp& app) {
        app.returnToTitle(false);
        return true;
    });
    steps.push_back(onTitle);
    openAndCloseJournal("highscores", &VelmarisApp::getHighScoreJournal, "ok", heroPages, [&](VelmarisJournal& open) {
        heroScroll = open.scrollPosition;
        lowestView = open.contentHeight - open.viewHeight;
    });
    quitThroughTheDialog();

    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the first start";
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
    EXPECT_FALSE(entryShown) << "the second start asked for a name again";
    EXPECT_EQ(user, "Heather Moss");
    EXPECT_EQ(shownName, "Heather Moss");
    // A player who was here before is greeted as any other: "welcome" shows, "welcomeback" stays hidden.
    EXPECT_TRUE(welcome);
    EXPECT_FALSE(welcomeBack);
    EXPECT_FALSE(musicOption) << "music switched off did not survive the restart";
    EXPECT_FALSE(musicTicked);
    EXPECT_EQ(creditPages, 1u);
    // Hero mode is not unlocked yet: the untimed table alone.
    EXPECT_EQ(scorePages, 1u);
    EXPECT_EQ(heroPages, 2u);
    EXPECT_GT(lowestView, 0.0f);
    EXPECT_EQ(heroScroll, lowestView);
}

// The first start in a home of its own, on the stepped clock and a fixed seed: once the name is entered and
// its screen gone, the title is left alone for a fixed number of frames and its picture must match the
// golden. Then the switch word, typed with Ctrl and Shift held, turns debug mode on, and Ctrl+F1 twice shows
// first the timing texts, then the texts and the graph, in the scene and on the screen.
TEST_F(GameOnXTest, SteppedTitleMatchesItsGoldenAndTheSwitchWordOpensTheTimingDisplay) {
    constexpr int kSettleFrames = 150;
    constexpr std::uint32_t kSeed = 2026;
    engine::Ref<dxdriver::EngineSurface> title;
    bool debugBefore = true;
    int textsMode = -1;
    bool textsShown = false;
    bool graphShownEarly = true;
    bool graphShown = false;
    bool keysSent = true;
    engine::Ref<dxdriver::EngineSurface> texts;
    engine::Ref<dxdriver::EngineSurface> timing;
    enterName("Wren");
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp&) {
        title = capture();
        debugBefore = VelmarisDebugManager::getInstance()->isDebugMode();
        keysSent = pressKeys("keydown ctrl+shift key t o r n q u i l keyup shift+ctrl") && keysSent;
        return true;
    });
    steps.push_back([](VelmarisApp&) { return VelmarisDebugManager::getInstance()->isDebugMode(); });
    steps.push_back([&](VelmarisApp&) {
        keysSent = pressKeys("key ctrl+F1") && keysSent;
        return true;
    });
    steps.push_back([](VelmarisApp&) { return VelmarisDebugManager::getInstance()->getHud()->getDisplayMode() != 0; });
    // The manager shows its container in its own frame update, after this one.
    steps.push_back(waitFrames(2));
    steps.push_back([&](VelmarisApp&) {
        DebugHud* const hud = VelmarisDebugManager::getInstance()->getHud();
        textsMode = hud->getDisplayMode();
        textsShown = hud->getPerfGroup()->isVisibleInScene();
        graphShownEarly = hud->getGraphGroup()->isVisibleInScene();
        texts = capture();
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        keysSent = pressKeys("key ctrl+F1") && keysSent;
        return true;
    });
    steps.push_back([](VelmarisApp&) { return VelmarisDebugManager::getInstance()->getHud()->getDisplayMode() == 3; });
    steps.push_back(waitFrames(2));
    steps.push_back([&](VelmarisApp&) {
        graphShown = VelmarisDebugManager::getInstance()->getHud()->getGraphGroup()->isVisibleInScene();
        timing = capture();
        return true;
    });
    quitThroughTheDialog();

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    if (!runStage(1, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    ASSERT_TRUE(title);
    const testsupport::GoldenResult golden =
        testsupport::compareWithGolden(*title, QUILLAMOOR_FIXTURES "/app/title.png", startFolder, "title");
    EXPECT_TRUE(golden.same) << golden.message;

    EXPECT_TRUE(keysSent);
    EXPECT_FALSE(debugBefore);
    EXPECT_EQ(textsMode, 1);
    EXPECT_TRUE(textsShown);
    EXPECT_FALSE(graphShownEarly);
    EXPECT_TRUE(graphShown);
    ASSERT_TRUE(texts && timing);
    // The texts' panel in the top left corner, and then the graph below it (the title around them moves on
    // meanwhile, but little). Xvfb tells no refresh rate, so the timing rings keep a full scale of one tick
    // and the graph's stacked bars fill most of its area.
    EXPECT_GT(changedPixels(*title, *texts, 0, 0, 120, 80), 120 * 80 / 2);
    EXPECT_GT(changedPixels(*texts, *timing, 0, 200, 180, 600), 180 * 400 / 10);
}

// The title's Play on the shipped content, on the stepped clock and a fixed seed: the story's first page ("The Year of
// the Flood", the first chapter's opening journal) is drawn on the sky with its heading in the window and closed by its
// Close button, then the first chapter's intro card follows; the page, the card and the first level in play must match
// their golden pictures at fixed frames; Escape, pressed through the X server, pauses the level under the in-game menu,
// whose way out asks first, saying that nothing is kept before a level is won, and then leads back to the title with
// the game gone; Play then starts the story over without asking to continue.
TEST_F(GameOnXTest, PlayStartsTheFirstChapterAndEscapePausesItOnTheWayBackToTheTitle) {
    // Seconds of play without a click, more than twice the special pool's interval of the later levels.
    constexpr float kThinkingTime = 12.0f;
    constexpr std::uint32_t kSeed = 2026;
    // The level's play time, and the cells on its board in the board's order.
    const auto playTime = [] {
        VelmarisChapter* const chapter = runningChapter();
        IGameLevel* const current = chapter ? chapter->levelPlayState.level.get() : nullptr;
        return current ? current->getProgress() : 0.0f;
    };
    const auto boardCells = [] {
        std::vector<IGameCell*> cells;
        VelmarisChapter* const chapter = runningChapter();
        auto* const current = dynamic_cast<GameLevel*>(chapter ? chapter->levelPlayState.level.get() : nullptr);
        if (Gameboard* const board = current ? current->getBoard() : nullptr) {
            for (IPot* const pot : board->getPots()) {
                IPotContents* const contents = pot->getContents();
                cells.push_back(contents ? contents->asGameCell() : nullptr);
            }
        }
        return cells;
    };
    FirstLevel seen;
    float thinkingFrom = 0.0f;
    std::vector<IGameCell*> cellsBefore;
    std::vector<IGameCell*> cellsAfter;
    bool keysSent = true;
    bool pausedByEscape = false;
    bool gameGone = false;
    std::string words;
    bool askedToContinue = false;
    enterName("Wren");
    playIntoTheFirstLevel(seen);
    steps.push_back([&](VelmarisApp&) {
        thinkingFrom = playTime();
        cellsBefore = boardCells();
        return true;
    });
    // The first level leaves the board alone while the player thinks: no cell blows in until a path has paid. A tip
    // that comes up meanwhile is read and closed.
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game && game->getShownTooltip()) {
            game->dismissAllTooltips();
        }
        return playTime() >= thinkingFrom + kThinkingTime;
    });
    steps.push_back([&](VelmarisApp&) {
        cellsAfter = boardCells();
        keysSent = pressKeys("key Escape") && keysSent;
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        pausedByEscape = game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
        return pausedByEscape;
    });
    steps.push_back(waitFrames(30));
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr::get()->getInGameMenu()->fireAction("quitgame");
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        GenericScreen* const dialog = game->endGameConfirmState.screen.get();
        return game->getState() == &game->endGameConfirmState && dialog && dialog->getOpacity() > 0.99f;
    });
    steps.push_back([&](VelmarisApp&) {
        words = questionWords();
        VelmarisGameMgr::get()->endGameConfirmState.screen->fireAction("endgameyes");
        return true;
    });
    steps.push_back(onTitle);
    steps.push_back([&](VelmarisApp&) {
        gameGone = VelmarisGameMgr::get() == nullptr;
        return true;
    });
    // As the question said, nothing was kept: Play starts the story over at its first page, asking nothing.
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        askedToContinue = askedToContinue || (mode && mode->checkNewGameState.screen);
        return gametest::openingJournalOpen(app);
    });
    returnToTitleAndQuit();

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    // The seconds of thinking take some 720 frames on this clock.
    giveUpFrame = 4500;
    if (!runStage(1, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(seen.chapterName, "meadowford");
    EXPECT_EQ(seen.levelName, "meadow01");
    EXPECT_FALSE(cellsBefore.empty());
    EXPECT_EQ(cellsAfter, cellsBefore) << "a cell of meadow01 was replaced while no path paid";
    EXPECT_TRUE(keysSent);
    EXPECT_TRUE(pausedByEscape);
    EXPECT_TRUE(gameGone);
    EXPECT_EQ(words, "not kept") << "the question on the first level of a new game";
    EXPECT_FALSE(askedToContinue) << "Play asked to continue a game left before its first level was won";
    const engine::Vector2<int> title = seen.firstPageTitleAt;
    EXPECT_TRUE(title.x >= 0 && title.x < engine.getScreenWidth() && title.y >= 0 && title.y < engine.getScreenHeight())
        << "\"" << gametest::kFirstPageTitle << "\" was not drawn in the window as the story began (at " << title.x
        << ", " << title.y << ")";
    ASSERT_TRUE(seen.firstPage && seen.intro && seen.level);
    for (const auto& [picture, name] : {std::pair{seen.firstPage, "first_page"}, std::pair{seen.intro, "chapter_intro"},
                                        std::pair{seen.level, "level_play"}}) {
        const testsupport::GoldenResult golden = testsupport::compareWithGolden(
            *picture, QUILLAMOOR_FIXTURES "/app/" + std::string(name) + ".png", startFolder, name);
        EXPECT_TRUE(golden.same) << golden.message;
    }
}

} // namespace

namespace {

// The first level of the shipped story on the stepped clock and a fixed seed: a tooltip over the level's first gem;
// then the level's coin goal is popped from the board, the level is won, its coins are counted as the miller says a
// won level's lines, the board fades and the mill plays its foundation; "Well built!" comes up above it and says what
// winning builds while the foundation is in view; and the second level is in play with the foundation standing behind
// its board, no tip pointing at it there. Four golden pictures, three at fixed frames. Then the way back to the title
// asks first, saying that the game is kept, and Play asks to continue it: Continue plays the second level again from
// the score it began with.
TEST_F(GameOnXTest, TheMillRisesBehindTheBoardAndATooltipPointsAtAGem) {
    constexpr int kPlayFrames = 60;
    constexpr int kTooltipFrames = 40;
    constexpr int kTierFrames = 120;
    constexpr int kBuiltFrames = 150;
    constexpr std::uint32_t kSeed = 2026;
    engine::Ref<dxdriver::EngineSurface> tooltip;
    engine::Ref<dxdriver::EngineSurface> tier;
    engine::Ref<dxdriver::EngineSurface> built;
    engine::Ref<dxdriver::EngineSurface> wellBuilt;
    bool tooltipQueued = false;
    bool buildingTipShown = false;
    bool freshTipAtFreshCell = false;
    std::string secondLevel;
    std::string millerAtTheCount;
    int secondLevelScore = -1;
    std::string words;
    bool askedToContinue = false;
    std::string continuedLevel;
    int continuedScore = -2;
    std::size_t piecesAfterTier = 0;
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    // The story's first page is closed; the chapter's intro card follows.
    steps.push_back([](VelmarisApp& app) {
        gametest::closeTheOpeningJournal(app);
        VelmarisChapter* const chapter = runningChapter();
        return chapter && chapter->getState() == &chapter->preChapterState && chapter->preChapterState.screen &&
               chapter->preChapterState.screen->getOpacity() > 0.99f;
    });
    steps.push_back([](VelmarisApp&) {
        runningChapter()->preChapterState.screen->fireAction("ok");
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        return chapter && chapter->getState() == &chapter->levelPlayState;
    });
    steps.push_back(waitFrames(kPlayFrames));
    // The copper gem at the board's place (0, 1) of the first level.
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        INormalGameLevel* const level = game->getCurrentLevel()->asNormalLevel();
        IPot* const pot = level && level->getBoard() ? level->getBoard()->getPot(0, 1) : nullptr;
        auto* const cell = pot ? dynamic_cast<IGameCell*>(pot->getContents()) : nullptr;
        tooltipQueued = cell && game->triggerTooltipsFor("firstgem", cell->asTooltipFocus());
        return true;
    });
    steps.push_back([](VelmarisApp&) { return VelmarisGameMgr::get()->getShownTooltip() != nullptr; });
    steps.push_back(waitFrames(kTooltipFrames));
    steps.push_back([&](VelmarisApp&) {
        tooltip = capture();
        VelmarisGameMgr::get()->dismissAllTooltips();
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game->getState() == &game->playState;
    });
    steps.push_back([](VelmarisApp&) {
        // The level's coin goal, popped from the board as paths would pay it.
        INormalGameLevel* const level = VelmarisGameMgr::get()->getCurrentLevel()->asNormalLevel();
        for (int i = 0; level && i < 12; ++i) {
            level->popCoin("copperCoinFlip", 1, engine::Vector2<float>(440.0f + 10.0f * i, 320.0f));
        }
        return true;
    });
    // The money count goes on to the building at the player's click on it; the miller says a won level's lines.
    steps.push_back([&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        auto* const level = dynamic_cast<GameLevel*>(VelmarisGameMgr::get()->getCurrentLevel());
        if (level && level->getCurrentState() == &level->countMoneyState && level->countMoneyState.screen) {
            millerAtTheCount = VelmarisGameMgr::get()->getHUD()->getMidasDude()->getDesiredStateName();
            level->countMoneyState.screen->fireAction("ok");
        }
        return chapter && chapter->getState() == &chapter->levelBuildingState;
    });
    steps.push_back(waitFrames(kTierFrames));
    steps.push_back([&](VelmarisApp&) {
        tier = capture();
        return true;
    });
    // The level's outro, over the foundation, once it has faded in; it goes on at the player's click.
    steps.push_back([&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        const bool shown = chapter && chapter->getState() == &chapter->levelPostBuildingState &&
                           gametest::screenOpaque(chapter->levelPostBuildingState.screen);
        if (shown) {
            wellBuilt = capture();
        }
        return shown;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        if (chapter && chapter->getState() == &chapter->levelPostBuildingState &&
            chapter->levelPostBuildingState.screen) {
            chapter->levelPostBuildingState.screen->fireAction("ok");
        }
        secondLevelScore = VelmarisGameMgr::get()->getScore();
        return chapter && chapter->getState() == &chapter->levelPlayState;
    });
    steps.push_back(waitFrames(kBuiltFrames));
    steps.push_back([&](VelmarisApp&) {
        built = capture();
        secondLevel = runningChapter()->getCurrentLevelName();
        piecesAfterTier = runningChapter()->getBuilding()->getPieces().size();
        const VelmarisTooltip* const tip = VelmarisGameMgr::get()->getShownTooltip();
        buildingTipShown = tip && tip->getName() == "buildingpart";
        VelmarisGameMgr::get()->dismissAllTooltips();
        return true;
    });
    // From the second level on a fresh cell blows in over a board cell every few seconds, maybe the one just turned:
    // the first one says so, pointing at it.
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        const VelmarisTooltip* const tip = game->getShownTooltip();
        if (tip && tip->getName() == "freshcell") {
            auto* const cell = dynamic_cast<IGameCell*>(tip->getFocus());
            freshTipAtFreshCell = cell && cell->getClassName() == "freshcell";
            game->dismissAllTooltips();
            return true;
        }
        if (tip) {
            game->dismissAllTooltips();
        }
        return false;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game->getShownTooltip() || game->getState() != &game->playState) {
            return false;
        }
        game->handleDebugKey(27);
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr::get()->getInGameMenu()->fireAction("quitgame");
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        GenericScreen* const dialog = game->endGameConfirmState.screen.get();
        return game->getState() == &game->endGameConfirmState && dialog && dialog->getOpacity() > 0.99f;
    });
    steps.push_back([&](VelmarisApp&) {
        words = questionWords();
        VelmarisGameMgr::get()->endGameConfirmState.screen->fireAction("endgameyes");
        return true;
    });
    steps.push_back(onTitle);
    // As the question said, the won level kept the game: Play asks to continue it, and Continue plays the second level
    // again from the score it began with (its chapter's opening page and intro card answered on the way).
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        if (!mode || !gametest::screenOpaque(mode->checkNewGameState.screen)) {
            return false;
        }
        askedToContinue = true;
        mode->checkNewGameState.screen->fireAction("continuegame");
        return true;
    });
    steps.push_back(intoTheChapter);
    steps.push_back([&](VelmarisApp&) {
        continuedLevel = runningChapter()->getCurrentLevelName();
        continuedScore = VelmarisGameMgr::get()->getScore();
        return true;
    });
    returnToTitleAndQuit();

    giveUpFrame = 4500;
    if (!runStage(1, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_TRUE(tooltipQueued);
    EXPECT_EQ(secondLevel, "meadow02");
    EXPECT_EQ(millerAtTheCount, "levelsucceeded") << "the miller's state as the won level's coins are counted";
    EXPECT_GT(piecesAfterTier, 0u);
    EXPECT_FALSE(buildingTipShown) << "the second level begins with the rebuilding tip over the board hiding the mill";
    EXPECT_TRUE(freshTipAtFreshCell);
    EXPECT_EQ(words, "kept") << "the question on the level after a won one";
    EXPECT_TRUE(askedToContinue);
    EXPECT_EQ(continuedLevel, "meadow02");
    EXPECT_EQ(continuedScore, secondLevelScore);
    ASSERT_TRUE(tooltip && tier && wellBuilt && built);
    for (const auto& [picture, name] :
         {std::pair{tooltip, "tooltip_cell"}, std::pair{tier, "building_tier"},
          std::pair{wellBuilt, "level_well_built"}, std::pair{built, "level_play_built"}}) {
        const testsupport::GoldenResult golden = testsupport::compareWithGolden(
            *picture, QUILLAMOOR_FIXTURES "/app/" + std::string(name) + ".png", startFolder, name);
        EXPECT_TRUE(golden.same) << golden.message;
    }
}

} // namespace
